#include "import/message_importer.h"

#include <cassert>
#include <utility>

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
  auto file = fileSystem.Open(exportName, platform::OpenMode::kRead);
  if (!file) return {OpenStatus::kExportNotOpened};
  parser.reset();
  // A top line of any form tells the export's character set.
  exportStream.emplace(std::move(file), ExportParser::kChunkCharacters, &editor_header::IsTopLine);
  parser.emplace(*exportStream, settings);
  somethingLeftOut = false;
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
    parser.reset();
    (void)exportStream->Close();  // read only: nothing of the export can be lost
    exportStream.reset();
    return {OpenStatus::kTableNotOpened, opened.result.file};
  }
  settingsPath = programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: what the file lacks keeps its default
  return {OpenStatus::kOpened};
}

msgdb::ArchiveResult MessageImporter::Close() {
  assert(exportStream && "an Open that opened the export comes first");
  (void)exportStream->Close();  // read only: nothing of the export can be lost
  const msgdb::ArchiveResult closed = messageTable.Close();
  SayWrittenLines();
  waitingLines.clear();  // what still waits speaks for messages that were not stored
  waitingText.clear();
  return closed;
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

void MessageImporter::ShowError(Rejection rejection) {
  const std::string_view areaField = record.Text(msgdb::kAreaField);
  const std::string_view area = areaField.substr(0, areaField.find(' '));
  const char* field = nullptr;
  switch (rejection) {
    case Rejection::kBadArea:
      Say(recordsAppended, import_texts::kBadArea);
      return;
    case Rejection::kMemoNotBegun:
      Say(recordsAppended, import_texts::kMemoNotBegun);
      return;
    case Rejection::kBadFrom:
      field = "FROM";
      break;
    case Rejection::kBadDate:
      field = "FECHA";
      break;
    case Rejection::kBadTo:
      field = "TO";
      break;
    case Rejection::kBadSubject:
      field = "SUBJECT";
      break;
  }
  Say(recordsAppended, import_texts::kBadHeaderLine, {text::ProgramText(field), text::MessageText(area)});
}

ReadEnd MessageImporter::WriteFailed() {
  somethingLeftOut = true;
  SayWrittenLines();
  waitingLines.clear();  // the messages they speak for are lost
  waitingText.clear();
  return ReadEnd::kWriteFailed;
}

bool MessageImporter::BeginMemo(std::unique_ptr<msgdb::MemoStream>& memo) {
  std::uint32_t blockNumber = 0;
  const bool begun = messageTable.BeginMemo(memo, blockNumber) == msgdb::BeginMemoResult::kOk;
  if (begun) record.SetMemoBlock(blockNumber);
  ShowProgress(begun);
  return begun;
}

void MessageImporter::Reject(Rejection rejection) {
  somethingLeftOut = true;
  if (rejection == Rejection::kBadDate) ++unreadDates;
  ShowError(rejection);
}

std::optional<ReadEnd> MessageImporter::StoreMessage() {
  std::unique_ptr<msgdb::MemoStream> memo;
  if (!BeginMemo(memo)) {
    Reject(Rejection::kMemoNotBegun);
    return std::nullopt;
  }
  std::string_view line;
  // The memo holds each line as read, zero bytes included, ended by CR LF.
  while (parser->NextBodyLine(line)) memo->WriteLine(line);
  if (!messageTable.EndMemo(std::move(memo)).IsOk()) return WriteFailed();
  if (parser->ReadFailed()) {
    // What was read of a message before a read error may be cut anywhere: the memo begun stays
    // unused space in MSG.DBT.
    somethingLeftOut = true;
    return ReadEnd::kReadFailed;
  }
  if (!messageTable.Append(record).IsOk()) return WriteFailed();
  ++recordsAppended;
  SayWrittenLines();
  return std::nullopt;
}

std::optional<ReadEnd> MessageImporter::ReadMessage() {
  assert(parser && "an Open that opened the export comes first");
  const std::optional<HeaderResult> header = parser->NextMessage(record);
  if (!header) {
    if (!parser->ReadFailed()) return ReadEnd::kEndOfExport;
    somethingLeftOut = true;
    return ReadEnd::kReadFailed;
  }
  switch (*header) {
    case HeaderResult::kRead:
      return StoreMessage();
    case HeaderResult::kBadFrom:
      Reject(Rejection::kBadFrom);
      break;
    case HeaderResult::kBadDate:
      Reject(Rejection::kBadDate);
      break;
    case HeaderResult::kBadTo:
      Reject(Rejection::kBadTo);
      break;
    case HeaderResult::kBadSubject:
      Reject(Rejection::kBadSubject);
      break;
  }
  return std::nullopt;
}

}  // namespace import
