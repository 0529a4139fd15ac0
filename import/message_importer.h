#ifndef IMPORT_MESSAGE_IMPORTER_H_
#define IMPORT_MESSAGE_IMPORTER_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    kExportNotOpened = 1,  // nothing was printed, and no export is open
    // MSG.DBF or MSG.DBT cannot be opened or created, or the pair is refused: the lines of the
    // reading are printed, nothing is open, and nothing was written.
    kTableNotOpened = 3,
};

// Why a file or a directory could not be used: the system's words for its failure, or the
// program's own (CP437) where the system gave none.
struct FailureReason {
  std::string text;
  bool isSystemText = true;

  text::ConsolePiece Piece() const { return isSystemText ? text::FileName(text) : text::ProgramText(text); }
};

// What the platform noted as the reason of the failures since ForgetFailureReason; kNoReason when it
// noted none.
FailureReason NotedFailureReason();
// Forgets the reason the platform noted last, so that NotedFailureReason speaks of what follows.
void ForgetFailureReason();

struct [[nodiscard]] OpenResult {
  OpenStatus status = OpenStatus::kOpened;
  // For a failure, the file at fault: the export, MSG.DBF or MSG.DBT; or the directory they were
  // to be made in, when it is missing or refused the new file.
  std::string path = {};
  FailureReason reason = {};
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

// Imports exports of messages in the editor's header layout, one after the other, into one open
// table: appends each message that its ExportParser reads to MSG.DBF and MSG.DBT in the program's
// directory, and prints the lines of the reading: each export's and the table's, a progress line per
// stored message and an error line per rejected one. The platform and every console it is given
// must outlive it.
//
// A line goes out once the records of the messages read before it are written, so that no line
// speaks for a message before it is stored and the lines keep the order of the reading; after a
// write failure the lines of the messages that were lost are dropped, and the run's other lines
// still go out.
class MessageImporter {
 public:
  MessageImporter(platform::FileSystem& files, platform::Clock& clock, platform::Console& output);

  // Opens the export as typed, after the one read before is ended (EndExport). The first export
  // that opens opens MSG.DBF beside the program too (creating it when missing), and loads
  // SNAPMSG.INI from there; the later ones go into the same table.
  OpenResult Open(const std::string& exportName, const std::string& programPath);
  // Reads the next message and stores it, or rejects it with its error line; none until the
  // reading ends. Only after an Open that opened.
  std::optional<ReadEnd> ReadMessage();
  // Closes the export being read; what was found in it stays known until the next Open.
  void EndExport();
  // Ends the export, when one is still open, and closes the table, committing what was stored;
  // prints the lines still waiting for their records. Once, after an Open that opened the table.
  // How the table fared: after a write failure while reading, that failure.
  msgdb::ArchiveResult Close();
  bool TableIsOpen() const { return tableIsOpen; }

  // A line of the run, on `target` (the output or the errors), once the lines of every message read
  // before it are out; at once while no table is open.
  void Say(platform::Console& target, std::string_view format, std::initializer_list<text::ConsolePiece> pieces = {});

  // Every message of the export was stored and no line outside them held text: the export can go,
  // once its records are committed.
  bool AllStored() const { return !somethingLeftOut && !TextOutsideMessages(); }
  std::string PathOf(msgdb::ArchiveFile file) const { return messageTable.PathOf(file); }
  // What the export being read, or the last one, held: the messages that a separator line opened,
  // those rejected for their date, and whether a line outside the messages held text.
  std::uint32_t MessagesFound() const { return parser ? parser->MessagesFound() : 0; }
  std::uint32_t UnreadDates() const { return unreadDates; }
  bool TextOutsideMessages() const { return parser && parser->TextOutsideMessages(); }
  // SNAPMSG.INI beside the program, whether or not it is there; known once the table is open.
  const std::string& SettingsPath() const { return settingsPath; }
  // Of the whole run: the records handed to the table, those stored (written while it is open,
  // committed after Close), and the messages rejected with an error line.
  std::uint32_t RecordsAppended() const { return recordsAppended; }
  std::uint32_t RecordsStored() const { return messageTable.RecordsWritten(); }
  std::uint32_t Rejected() const { return rejected; }
  // Why the reading of the export ended in ReadEnd::kReadFailed.
  const FailureReason& ReadFailure() const { return readFailure; }

 private:
  // Opens the table for the first export, printing its lines; kOpened or kTableNotOpened.
  OpenResult OpenTable(const std::string& programPath);
  // Stores the message whose header the parser has read: its memo, begun where its body starts
  // with the progress line, and its record.
  std::optional<ReadEnd> StoreMessage();
  // Begins the memo at the line before the body and shows the progress line.
  bool BeginMemo();
  void Reject(Rejection rejection);
  void ShowProgress(bool memoBegun);
  void ShowError(Rejection rejection);
  // A line of a message, on the output, that goes out once `recordsBefore` records of this run are
  // written; dropped when they never are.
  void SayForMessage(std::uint32_t recordsBefore, std::string_view format,
                     std::initializer_list<text::ConsolePiece> pieces = {});
  void Queue(platform::Console& target, std::uint32_t recordsBefore, bool isRunLine, std::string_view format,
             std::initializer_list<text::ConsolePiece> pieces);
  void SayWrittenLines();
  // Room for `bytes` more bytes behind the waiting text; they count once AddWaitingLine is told
  // where the line ends.
  char* WaitingRoom(std::size_t bytes);
  void AddWaitingLine(platform::Console& target, std::uint32_t recordsBefore, bool isRunLine, const char* end);
  // After a write failure or the closing: the lines that still wait speak for messages that were
  // not stored, and go; the run's lines among them are printed.
  void DropUnwrittenLines();
  // Writes the waiting lines up to `count` of them, or only the run's lines among them, and forgets
  // them.
  void WriteWaitingLines(std::size_t count, bool runLinesOnly);
  // Forgets the progress line of a message whose record will never be written, the last line queued.
  void ForgetProgressLine();
  ReadEnd ReadFailed();
  ReadEnd WriteFailed();

  platform::FileSystem& fileSystem;
  platform::Console& console;
  msgdb::MessageTable messageTable;
  bool tableIsOpen = false;
  settings::Settings settings;
  std::string settingsPath;
  msgdb::MessageRecord record;
  // The export being read, from an Open that opened it to EndExport, and the parser that reads it,
  // kept after it for what it found.
  std::optional<platform::Cp437TextReader> exportStream;
  std::optional<ExportParser> parser;
  bool exportIsOpen = false;
  FailureReason readFailure;

  bool somethingLeftOut = false;      // a message of the export was rejected or not stored whole
  std::uint32_t unreadDates = 0;      // of the export
  std::uint32_t recordsAppended = 0;  // records handed to the table since it was opened
  std::uint32_t rejected = 0;
  // The lines waiting to be printed, one after the other in `waitingText`, and for each where it
  // ends, how many records it waits for, and where it goes.
  // The lines before firstWaitingLine, and the text before waitingStart, are out already.
  std::unique_ptr<char[]> waitingText;
  std::size_t waitingStart = 0;
  std::size_t waitingBytes = 0;
  std::size_t waitingRoom = 0;
  struct WaitingLine {
    std::uint32_t recordsBefore;
    std::size_t end;
    platform::Console* target;
    bool isRunLine;  // not a message's line: printed even when the messages before it were lost
  };
  std::vector<WaitingLine> waitingLines;
  std::size_t firstWaitingLine = 0;
  std::string lineBytes;  // a line other than a progress line, converted before it is queued
  // The progress line's forms on the output: the area and the subject are converted through the
  // table, and the program's text around them is converted once.
  text::MessageTextForms messageForms;
  struct ProgressPart {
    char bytes[16];
    std::size_t size;
  };
  ProgressPart progressParts[3] = {};  // before the area, between it and the subject, after the subject
  bool progressThroughTable = false;   // every form and part fits its room
};

}  // namespace import

#endif  // IMPORT_MESSAGE_IMPORTER_H_
