#ifndef IMPORT_MESSAGE_IMPORTER_H_
#define IMPORT_MESSAGE_IMPORTER_H_

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "import/export_parser.h"
#include "msgdb/archive_result.h"
#include "msgdb/message_record.h"
#include "msgdb/message_table.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437_text_reader.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "text/console_text.h"

namespace import {

// How MessageImporter::Open went.
enum class [[nodiscard]] OpenStatus : std::int8_t{
    kOpened = 0,
    kExportNotOpened = 1,  // nothing was printed, and nothing is open
    // MSG.DBF or MSG.DBT cannot be opened or created, or the pair is refused: the lines of the
    // reading are printed, nothing is open, and nothing was written.
    kTableNotOpened = 3,
};

struct [[nodiscard]] OpenResult {
  OpenStatus status = OpenStatus::kOpened;
  msgdb::ArchiveFile refused = msgdb::ArchiveFile::kNone;  // the file at fault, for kTableNotOpened
};

// What ends the reading of an export. Until then each MessageImporter::ReadMessage stores a message
// or rejects it with its error line, and the import goes on.
enum class [[nodiscard]] ReadEnd : std::int8_t{
    kEndOfExport = -1,  // no separator line is left
    kWriteFailed = 7,   // a memo or record could not be written: nothing more is stored, and Close
                        // reports the failure
    kReadFailed = 8,    // the export could not be read on; the message being read is not stored
};

// Why a message is rejected: its separator line (1), the line of its header that failed (2 to 5),
// or its memo, which could not be begun (6). Its error line is printed; it leaves no record and no
// memo. Every separator line the parser recognises has an area, empty or not, so 1 keeps its number
// and its line without a message that gives it.
enum class Rejection : std::int8_t {
  kBadArea = 1,
  kBadFrom = 2,
  kBadDate = 3,
  kBadTo = 4,
  kBadSubject = 5,
  kMemoNotBegun = 6,
};

// Imports an export of messages in the editor's header layout: appends each message that its
// ExportParser reads to MSG.DBF and MSG.DBT in the program's directory, and prints the lines of the
// reading: the export's and the table's, a progress line per stored message and an error line per
// rejected one. The platform must outlive it.
class MessageImporter {
 public:
  MessageImporter(platform::FileSystem& files, platform::Clock& clock, platform::Console& output);

  // Opens the export as typed, and MSG.DBF beside the program (creating it when missing), and
  // loads SNAPMSG.INI from there.
  OpenResult Open(const std::string& exportName, const std::string& programPath);
  // Reads the next message and stores it, or rejects it with its error line; none until the
  // reading ends. Only after an Open that opened.
  std::optional<ReadEnd> ReadMessage();
  // Closes the export and the table, committing what was stored, and prints the progress lines
  // still waiting for their records. Once, after an Open that opened. How the table fared: after a
  // write failure while reading, that failure.
  msgdb::ArchiveResult Close();

  // Every message of the export was stored and no line outside them held text: the export can go.
  bool AllStored() const { return !somethingLeftOut && !TextOutsideMessages(); }
  std::string PathOf(msgdb::ArchiveFile file) const { return messageTable.PathOf(file); }
  // What the run found, for the lines at its end: the messages that a separator line opened, those
  // rejected for their date, and whether a line outside the messages held text.
  std::uint32_t MessagesFound() const { return parser ? parser->MessagesFound() : 0; }
  std::uint32_t UnreadDates() const { return unreadDates; }
  bool TextOutsideMessages() const { return parser && parser->TextOutsideMessages(); }
  // SNAPMSG.INI beside the program, whether or not it is there; known once the table is open.
  const std::string& SettingsPath() const { return settingsPath; }

 private:
  // Stores the message whose header the parser has read: its memo, begun where its body starts
  // with the progress line, and its record.
  std::optional<ReadEnd> StoreMessage();
  // Begins the memo at the line before the body and shows the progress line.
  bool BeginMemo(std::unique_ptr<msgdb::MemoStream>& memo);
  void Reject(Rejection rejection);
  void ShowProgress(bool memoBegun);
  void ShowError(Rejection rejection);
  // A line that goes out once `recordsBefore` records of this run are written, so that no line
  // speaks for a message before it is stored and the lines keep the export's order.
  void Say(std::uint32_t recordsBefore, std::string_view format, std::initializer_list<text::ConsolePiece> pieces = {});
  void SayWrittenLines();
  ReadEnd WriteFailed();

  platform::FileSystem& fileSystem;
  platform::Console& console;
  msgdb::MessageTable messageTable;
  settings::Settings settings;
  std::string settingsPath;
  msgdb::MessageRecord record;
  // The export, from an Open that opened it, and the parser that reads it, kept after Close for
  // what it found.
  std::optional<platform::Cp437TextReader> exportStream;
  std::optional<ExportParser> parser;

  bool somethingLeftOut = false;  // a message was rejected or not stored whole
  std::uint32_t unreadDates = 0;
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
