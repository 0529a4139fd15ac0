#ifndef IMPORT_MESSAGE_IMPORTER_H_
#define IMPORT_MESSAGE_IMPORTER_H_

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>

#include "import/export_reader.h"
#include "msgdb/message_record.h"
#include "msgdb/message_table.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "text/console_text.h"

namespace import {

// Result of MessageImporter::Open.
enum class [[nodiscard]] OpenResult : std::int8_t{
    kOpened = 0,
    kExportNotOpened = 1,
    kAlreadyOpen = 2,
    // MSG.DBF or MSG.DBT cannot be opened or created, or the pair is refused; the line naming the
    // file is printed, and nothing was written.
    kTableNotOpened = 3,
};

// Result of MessageImporter::ReadMessage. Results 1 to 6 reject one message and print its error
// line; the import goes on with the next.
enum class [[nodiscard]] ReadResult : std::int8_t{
    kEndOfExport = -1, kStored = 0, kBadArea = 1,    kBadFrom = 2,
    kBadDate = 3,      kBadTo = 4,  kBadSubject = 5, kMemoNotBegun = 6,
    kWriteFailed = 7,  // a memo or record could not be written; its line is printed and reading must stop
    kReadFailed = 8,   // the export could not be read on; the message being read is not stored
    kNotOpen = 9,      // nothing read, nothing printed
};

// Result of MessageImporter::Close.
enum class [[nodiscard]] CloseResult : std::int8_t{
    kClosed = 0,   // TableClosed tells how the table fared
    kNotOpen = 1,  // nothing done
};

// Reads an export of messages in the editor's header layout and appends each message to MSG.DBF
// and MSG.DBT in the program's directory, printing its progress. The platform must outlive it.
class MessageImporter {
 public:
  // A line as read from the export: at most this many characters, its newline included.
  static constexpr int kLineCharacters = 89;
  static_assert(kLineCharacters + 1 == 90, "the export is read through a buffer of 90 bytes");

  MessageImporter(platform::FileSystem& files, platform::Clock& clock, platform::Console& output);

  // Opens the export as typed, and MSG.DBF beside the program (creating it when missing), and
  // loads SNAPMSG.INI from there.
  OpenResult Open(const std::string& exportName, const std::string& programPath);
  // Reads the next message and stores it, or rejects it with its error line.
  ReadResult ReadMessage();
  // Closes the export and the table, committing what was stored, and prints the progress lines
  // still waiting for their records.
  CloseResult Close();

  // The table was closed with everything durable.
  bool TableClosed() const { return tableClosed; }
  // Every message of the export was stored, no line outside them held text, and nothing failed:
  // the export can go.
  bool AllStored() const { return !somethingLeftOut && !writeFailed; }
  // The file that failed: to open (after kTableNotOpened), or to be written.
  std::string FailedPath() const { return messageTable.PathOf(failedFile); }
  // What the run found, for the lines at its end: the messages that a separator line opened, those
  // rejected for their date, and whether a line outside the messages held text.
  std::uint32_t MessagesFound() const { return messagesFound; }
  std::uint32_t UnreadDates() const { return unreadDates; }
  bool TextOutsideMessages() const { return textOutsideMessages; }
  // SNAPMSG.INI beside the program, whether or not it is there; known once the table is open.
  const std::string& SettingsPath() const { return settingsPath; }

  // A separator line: its length as read is 81, newline included.
  static bool IsSeparator(const char* line, int length);
  static bool IsSeparator(std::string_view text, bool endsLine);

 private:
  // A line as read, its newline included when it came with one.
  struct Line {
    char text[kLineCharacters + 1];
    int length = 0;
    void Take(std::string_view piece, bool endsLine);
  };
  // The header line that a message expects next, after its separator.
  enum class Expecting { kFreeLine, kFromLine, kToLine, kSubjectLine, kBodyStart, kBody };
  static Expecting Following(Expecting line);

  // The next line of the export, viewed in the reader's buffer until the next call. False at the
  // end of the export and after a read error.
  bool NextLine(std::string_view& text, bool& endsLine);
  // Steps to the next separator line and takes it into `line`; false when none is left.
  bool FindSeparator(Line& line);
  // What the header line expected takes from `line`, kStored when nothing failed.
  ReadResult TakeHeaderLine(Expecting expecting, const Line& line);
  // Begins the memo at the line before the body and shows the progress line.
  ReadResult BeginMemo(std::unique_ptr<msgdb::MemoStream>& memo);
  int TakeArea(const Line& line);
  int TakeFrom(const Line& line);
  int TakeTo(const Line& line);
  int TakeSubject(const Line& line);
  void CopyField(const Line& line, int start, msgdb::RecordField field);
  void ShowProgress(bool memoBegun);
  void ShowError(ReadResult result);
  // A line that goes out once `recordsBefore` records of this run are written, so that no line
  // speaks for a message before it is stored and the lines keep the export's order.
  void Say(std::uint32_t recordsBefore, std::string_view format, std::initializer_list<text::ConsolePiece> pieces = {});
  void SayWrittenLines();
  ReadResult WriteFailed(msgdb::ArchiveFile file);

  platform::FileSystem& fileSystem;
  platform::Console& console;
  std::unique_ptr<ExportReader> exportStream;
  msgdb::MessageTable messageTable;
  bool exportOpen = false;
  settings::Settings settings;
  std::string settingsPath;
  msgdb::MessageRecord record;

  // The separator line that ended the last message, kept to open the next one.
  Line pendingLine;
  bool hasPendingLine = false;
  bool somethingLeftOut = false;
  bool writeFailed = false;
  bool tableClosed = false;
  bool textOutsideMessages = false;
  std::uint32_t messagesFound = 0;
  std::uint32_t unreadDates = 0;
  msgdb::ArchiveFile failedFile = msgdb::ArchiveFile::kTable;
  std::uint32_t recordsAppended = 0;  // records handed to the table since Open
  // The lines waiting to be printed, one after the other, and for each where it ends and how
  // many records it waits for.
  std::string waitingText;
  struct WaitingLine {
    std::uint32_t recordsBefore;
    std::size_t end;
  };
  std::deque<WaitingLine> waitingLines;
};

}  // namespace import

#endif  // IMPORT_MESSAGE_IMPORTER_H_
