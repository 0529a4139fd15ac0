#ifndef CAPTURE_MESSAGE_CAPTURE_H_
#define CAPTURE_MESSAGE_CAPTURE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/capture_outcome.h"
#include "msgdb/message_record.h"
#include "msgdb/message_table.h"
#include "platform/clock.h"
#include "platform/cp437_text_reader.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "terminal/speaker.h"
#include "terminal/text_screen.h"

namespace capture {

// Result of MessageCapture::OpenFiles.
enum class [[nodiscard]] OpenFilesResult : std::int8_t{
    kOpened = 0,
    kBodyNotOpened = 1,   // nothing else was done
    kTableNotOpened = 2,  // the body file is open; MSG.DBF is not, and was not written
    kMemoNotOpened = 3,   // the body file is open; MSG.DBT was refused or cannot be made, nothing written
};

// Result of MessageCapture::CloseFiles.
enum class [[nodiscard]] CloseFilesResult : std::int8_t{
    kClosed = 0,
    kTableNotClosed = 2,  // both are closed, but MSG.DBF had not opened or it or MSG.DBT is not durable
};

// A file that a run could not open or make, for the program's line on standard error.
struct FileFailure {
  std::string path;    // the file as it was named; or its directory, when the file is not there
  std::string reason;  // why, in the system's words (platform::LastFailureReason)
};

// Stores one message in the archive beside the program: the header from the editor's screen, the
// body from its file. It shows nothing but the success tones: the program shows a failure from the
// outcome. Everything the constructor gets must outlive it; destroying it closes a table that
// OpenFiles left open.
class MessageCapture {
 public:
  MessageCapture(platform::FileSystem& fileSystem, platform::Clock& clock, const terminal::TextScreen& screen,
                 terminal::Speaker& speaker, const settings::Settings& settings);

  // Stores the message whose body is in the file `bodyName` (used as typed) into MSG.DBF and MSG.DBT
  // in the directory of `programPath`. Gives kStored or the failure, from kEditorNotShown to
  // kNotStored; every file it opened is closed again.
  CaptureOutcome Capture(const std::string& bodyName, const std::string& programPath);
  // Opens the body file, then MSG.DBF and MSG.DBT. When one of them does not open and the system
  // said why, `fileFailure` names it: the body file as named, MSG.DBF or MSG.DBT by its path, or the
  // directory of that one when it is not there (the directory is missing, or it could not be made
  // there). A pair refused for what it holds names nothing.
  OpenFilesResult OpenFiles(const std::string& bodyName, const std::string& programPath);
  // Closes the body file and the table after an OpenFiles that opened the body file.
  CloseFilesResult CloseFiles();
  // TEXT as the block number in decimal, right-aligned, blanks before it.
  void SetMemoBlock(std::uint32_t blockNumber) { record.SetMemoBlock(blockNumber); }

  msgdb::MessageRecord record;
  // The file that the last Capture or OpenFiles could not open, with the system's reason; none when
  // it ended otherwise.
  std::optional<FileFailure> fileFailure;

 private:
  // The failure of the archive's file `file` that Open reported, when the system gave a reason.
  std::optional<FileFailure> ArchiveFailure(msgdb::ArchiveFile file) const;

  // Copies the body into the memo, piece by piece. False when the body could not be read whole.
  bool CopyBody(msgdb::MemoStream& memo);

  // The body file while it is open: from an OpenFiles that opened it to CloseFiles.
  std::unique_ptr<platform::Cp437TextReader> bodyStream;
  msgdb::MessageTable messageTable;

  platform::FileSystem& fileSystem;
  const terminal::TextScreen& screen;
  terminal::Speaker& speaker;
  const settings::Settings& settings;
};

}  // namespace capture

#endif  // CAPTURE_MESSAGE_CAPTURE_H_
