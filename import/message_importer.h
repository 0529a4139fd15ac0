#ifndef IMPORT_MESSAGE_IMPORTER_H_
#define IMPORT_MESSAGE_IMPORTER_H_

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>

#include "import/export_parser.h"
#include "msgdb/message_record.h"
#include "msgdb/message_table.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437_text_reader.h"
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

// Imports an export of messages in the editor's header layout: appends each message that its
// ExportParser reads to MSG.DBF and MSG.DBT in the program's directory, and prints the run's
// progress and error lines. The platform must outlive it.
class MessageImporter {
 public:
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
  bool AllStored() const { return !somethingLeftOut && !writeFailed && !TextOutsideMessages(); }
  // The file that failed: to open (after kTableNotOpened), or to be written.
  std::string FailedPath() const { return messageTable.PathOf(failedFile); }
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
  ReadResult StoreMessage();
  // Rejects the message with its error line.
  ReadResult Reject(ReadResult result);
  // Begins the memo at the line before the body and shows the progress line.
  ReadResult BeginMemo(std::unique_ptr<msgdb::MemoStream>& memo);
  void ShowProgress(bool memoBegun);
  void ShowError(ReadResult result);
  // A line that goes out once `recordsBefore` records of this run are written, so that no line
  // speaks for a message before it is stored and the lines keep the export's order.
  void Say(std::uint32_t recordsBefore, std::string_view format, std::initializer_list<text::ConsolePiece> pieces = {});
  void SayWrittenLines();
  ReadResult WriteFailed(msgdb::ArchiveFile file);

  platform::FileSystem& fileSystem;
  platform::Console& console;
  std::unique_ptr<platform::Cp437TextReader> exportStream;
  msgdb::MessageTable messageTable;
  bool exportOpen = false;
  settings::Settings settings;
  std::string settingsPath;
  msgdb::MessageRecord record;
  // Reads the export from Open on; kept after Close for what it found.
  std::unique_ptr<ExportParser> parser;

  bool somethingLeftOut = false;  // a message was rejected or not read whole
  bool writeFailed = false;
  bool tableClosed = false;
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
