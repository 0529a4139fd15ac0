#include "import/message_importer.h"

#include "editor_header/top_line.h"
#include "import/import_texts.h"
#include "platform/program_path.h"
#include "text/console_text.h"

namespace import {
namespace {

// A field without its trailing blanks; a field of blanks keeps one.
std::string_view Trimmed(std::string_view field) {
  const auto last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? field.substr(0, 1) : field.substr(0, last + 1);
}

}  // namespace

MessageImporter::MessageImporter(platform::FileSystem& files, platform::Clock& clock, platform::Console& output)
    : fileSystem(files), console(output), messageTable(files, clock, msgdb::WriterThread::kOwn) {}

OpenResult MessageImporter::Open(const std::string& exportName, const std::string& programPath) {
  if (exportOpen) return OpenResult::kAlreadyOpen;
  auto file = fileSystem.Open(exportName, platform::OpenMode::kRead);
  if (!file) return OpenResult::kExportNotOpened;
  parser.reset();
  // A top line of any form tells the export's character set.
  exportStream = std::make_unique<platform::Cp437TextReader>(std::move(file), ExportParser::kChunkCharacters,
                                                             &editor_header::IsTopLine);
  parser = std::make_unique<ExportParser>(*exportStream, settings);
  exportOpen = true;
  somethingLeftOut = writeFailed = tableClosed = false;
  recordsAppended = unreadDates = 0;
  waitingLines.clear();
  waitingText.clear();
  platform::Print(console, import_texts::kReading, {text::FileName(exportName)});
  messageTable.path = platform::SiblingPath(programPath, "MSG.DBF");
  const msgdb::TableOpened opened = messageTable.Open();
  // What was made is told whatever the outcome; the table's line follows it in every case.
  for (const bool made : {opened.created, opened.completed}) {
    if (made) platform::Print(console, import_texts::kCreating, {text::FileName(messageTable.path)});
  }
  platform::Print(console, import_texts::kWriting, {text::FileName(messageTable.path)});
  if (!opened.result.IsOk()) {
    failedFile = opened.result.file;
    platform::Print(console, import_texts::kCannotOpen, {text::FileName(FailedPath())});
    return OpenResult::kTableNotOpened;
  }
  settingsPath = programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: what the file lacks keeps its default
  return OpenResult::kOpened;
}

CloseResult MessageImporter::Close() {
  if (!exportOpen) return CloseResult::kNotOpen;
  (void)exportStream->Close();  // read only: nothing of the export can be lost
  exportOpen = false;
  const msgdb::ArchiveResult closed = messageTable.Close();
  tableClosed = closed.IsOk();
  if (!tableClosed) {
    writeFailed = true;
    failedFile = closed.file;
  }
  SayWrittenLines();
  waitingLines.clear();  // what still waits speaks for messages that were not stored
  waitingText.clear();
  return CloseResult::kClosed;
}

void MessageImporter::Say(std::uint32_t recordsBefore, std::string_view format,
                          std::initializer_list<text::ConsolePiece> pieces) {
  text::AppendConsoleBytes(waitingText, console.Charset(), format, pieces);
  waitingLines.push_back({recordsBefore, waitingText.size()});
  SayWrittenLines();
}

void MessageImporter::SayWrittenLines() {
  const std::uint32_t written = messageTable.RecordsWritten();
  std::size_t said = 0;
  while (!waitingLines.empty() && waitingLines.front().recordsBefore <= written) {
    said = waitingLines.front().end;
    waitingLines.pop_front();
  }
  if (said == 0) return;
  console.Write(std::string_view(waitingText).substr(0, said));
  waitingText.erase(0, said);
  for (WaitingLine& line : waitingLines) line.end -= said;
}

void MessageImporter::ShowProgress(bool memoBegun) {
  // The line of a message whose memo is begun waits for its record; that of one rejected now does not.
  Say(memoBegun ? recordsAppended + 1 : recordsAppended, import_texts::kProgress,
      {text::MessageText(Trimmed(record.Text(msgdb::kAreaField))),
       text::MessageText(Trimmed(record.Text(msgdb::kSubjectField)))});
}

void MessageImporter::ShowError(ReadResult result) {
  const std::string_view areaField = record.Text(msgdb::kAreaField);
  const std::string_view area = areaField.substr(0, areaField.find(' '));
  const char* field = nullptr;
  switch (result) {
    case ReadResult::kBadArea:
      Say(recordsAppended, import_texts::kBadArea);
      return;
    case ReadResult::kMemoNotBegun:
      Say(recordsAppended, import_texts::kMemoNotBegun);
      return;
    case ReadResult::kBadFrom:
      field = "FROM";
      break;
    case ReadResult::kBadDate:
      field = "FECHA";
      break;
    case ReadResult::kBadTo:
      field = "TO";
      break;
    case ReadResult::kBadSubject:
      field = "SUBJECT";
      break;
    default:
      return;
  }
  Say(recordsAppended, import_texts::kBadHeaderLine, {text::ProgramText(field), text::MessageText(area)});
}

ReadResult MessageImporter::WriteFailed(msgdb::ArchiveFile file) {
  writeFailed = true;
  failedFile = file;
  SayWrittenLines();
  waitingLines.clear();  // the messages they speak for are lost
  waitingText.clear();
  platform::Print(console, import_texts::kCannotWrite, {text::FileName(FailedPath())});
  return ReadResult::kWriteFailed;
}

ReadResult MessageImporter::BeginMemo(std::unique_ptr<msgdb::MemoStream>& memo) {
  std::uint32_t blockNumber = 0;
  const bool begun = messageTable.BeginMemo(memo, blockNumber) == msgdb::BeginMemoResult::kOk;
  if (begun) record.SetMemoBlock(blockNumber);
  ShowProgress(begun);
  return begun ? ReadResult::kStored : ReadResult::kMemoNotBegun;
}

ReadResult MessageImporter::Reject(ReadResult result) {
  somethingLeftOut = true;
  if (result == ReadResult::kBadDate) ++unreadDates;
  ShowError(result);
  return result;
}

ReadResult MessageImporter::StoreMessage() {
  std::unique_ptr<msgdb::MemoStream> memo;
  if (BeginMemo(memo) != ReadResult::kStored) return Reject(ReadResult::kMemoNotBegun);
  std::string_view line;
  // The memo holds each line as read, zero bytes included, ended by CR LF.
  while (parser->NextBodyLine(line)) memo->WriteLine(line);
  const msgdb::ArchiveResult ended = messageTable.EndMemo(std::move(memo));
  if (!ended.IsOk()) return WriteFailed(ended.file);
  if (parser->ReadFailed()) {
    // What was read of a message before a read error may be cut anywhere: the memo begun stays
    // unused space in MSG.DBT.
    somethingLeftOut = true;
    return ReadResult::kReadFailed;
  }
  const msgdb::ArchiveResult appended = messageTable.Append(record);
  if (!appended.IsOk()) return WriteFailed(appended.file);
  ++recordsAppended;
  SayWrittenLines();
  return ReadResult::kStored;
}

ReadResult MessageImporter::ReadMessage() {
  if (!exportOpen) return ReadResult::kNotOpen;
  switch (parser->NextMessage(record)) {
    case HeaderResult::kEndOfExport:
      return ReadResult::kEndOfExport;
    case HeaderResult::kReadFailed:
      somethingLeftOut = true;
      return ReadResult::kReadFailed;
    case HeaderResult::kRead:
      return StoreMessage();
    case HeaderResult::kBadArea:
      return Reject(ReadResult::kBadArea);
    case HeaderResult::kBadFrom:
      return Reject(ReadResult::kBadFrom);
    case HeaderResult::kBadDate:
      return Reject(ReadResult::kBadDate);
    case HeaderResult::kBadTo:
      return Reject(ReadResult::kBadTo);
    case HeaderResult::kBadSubject:
      return Reject(ReadResult::kBadSubject);
  }
  return ReadResult::kEndOfExport;  // every result is handled above
}

}  // namespace import
