#include "import/message_importer.h"

#include <cassert>
#include <utility>

#include "editor_header/top_line.h"
#include "import/import_texts.h"
#include "platform/failure_reason.h"
#include "platform/program_path.h"
#include "text/console_text.h"

namespace import {
namespace {

// A field without its trailing blanks; a field of blanks keeps one.
std::string_view Trimmed(std::string_view field) {
  const auto last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? field.substr(0, 1) : field.substr(0, last + 1);
}

// The directory that holds `path`: "." for a bare name, "/" for a file at the root.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FailureReason NotedFailureReason() {
  const std::string& noted = platform::LastFailureReason();
  if (noted.empty()) return {import_texts::kNoReason, false};
  return {noted};
}

void ForgetFailureReason() { platform::NoteFailureReason({}); }

MessageImporter::MessageImporter(platform::FileSystem& files, platform::Clock& clock, platform::Console& output)
    : fileSystem(files), console(output), messageTable(files, clock, msgdb::WriterThread::kOwn) {}

OpenResult MessageImporter::Open(const std::string& exportName, const std::string& programPath) {
  assert(!exportIsOpen && "the export before is ended first");
  ForgetFailureReason();
  auto file = fileSystem.Open(exportName, platform::OpenMode::kRead);
  if (!file) return {OpenStatus::kExportNotOpened, exportName, NotedFailureReason()};
  parser.reset();
  // A top line of any form tells the export's character set.
  exportStream.emplace(std::move(file), ExportParser::kChunkCharacters, &editor_header::IsTopLine);
  exportIsOpen = true;
  parser.emplace(*exportStream, settings);
  somethingLeftOut = false;
  unreadDates = 0;
  Say(console, import_texts::kReading, {text::FileName(exportName)});
  if (!tableIsOpen) {
    const OpenResult opened = OpenTable(programPath);
    if (opened.status != OpenStatus::kOpened) {
      parser.reset();
      EndExport();
      return opened;
    }
  }
  ForgetFailureReason();  // what reading the settings noted: a read error of the export notes its own
  return {};
}

OpenResult MessageImporter::OpenTable(const std::string& programPath) {
  messageTable.path = platform::SiblingPath(programPath, "MSG.DBF");
  const bool tableWasMissing = fileSystem.Kind(messageTable.path) == platform::PathKind::kMissing;
  ForgetFailureReason();
  const msgdb::TableOpened opened = messageTable.Open();
  const FailureReason reason = NotedFailureReason();
  // A directory that refuses a new file: no permission to write in it, or a file system mounted read
  // only.
  const bool refusedNewFile = platform::LastFailureKind() == platform::FailureKind::kNotPermitted;
  const bool reasonNoted = reason.isSystemText;
  // What was made is told whatever the outcome; the table's line follows it in every case.
  for (const bool made : {opened.created, opened.completed}) {
    if (made) platform::Print(console, import_texts::kCreating, {text::FileName(messageTable.path)});
  }
  platform::Print(console, import_texts::kWriting, {text::FileName(messageTable.path)});
  if (!opened.result.IsOk()) {
    OpenResult failed{OpenStatus::kTableNotOpened, messageTable.PathOf(opened.result.file), reason};
    if (opened.result.status == msgdb::ArchiveStatus::kForeign) {
      const bool isMemo = opened.result.file == msgdb::ArchiveFile::kMemo;
      failed.reason = {isMemo ? import_texts::kForeignMemo : import_texts::kForeignTable, false};
    } else if (opened.result.status == msgdb::ArchiveStatus::kCannotOpen) {
      // A file that could not be made names its directory, when that is missing or refuses new
      // files: a missing SNAPMSG_DIR, or a directory the user may not write to.
      const std::string directory = DirectoryOf(failed.path);
      const bool isMissing = fileSystem.Kind(failed.path) == platform::PathKind::kMissing;
      if (fileSystem.Kind(directory) != platform::PathKind::kDirectory ||
          (tableWasMissing && isMissing && refusedNewFile)) {
        failed.path = directory;
      } else if (isMissing && !reasonNoted) {
        // Found missing, not made: the memo file of a table that has records.
        failed.reason = {import_texts::kMissingMemo, false};
      }
    }
    return failed;
  }
  tableIsOpen = true;
  recordsAppended = 0;
  settingsPath = programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: what the file lacks keeps its default
  return {};
}

void MessageImporter::EndExport() {
  if (!exportIsOpen) return;
  (void)exportStream->Close();  // read only: nothing of the export can be lost
  exportIsOpen = false;
}

msgdb::ArchiveResult MessageImporter::Close() {
  assert(tableIsOpen && "an Open that opened the table comes first");
  EndExport();
  const msgdb::ArchiveResult closed = messageTable.Close();
  tableIsOpen = false;
  SayWrittenLines();
  DropUnwrittenLines();
  return closed;
}

void MessageImporter::Say(platform::Console& target, std::string_view format,
                          std::initializer_list<text::ConsolePiece> pieces) {
  Queue(target, tableIsOpen ? recordsAppended : 0, /*isRunLine=*/true, format, pieces);
}

void MessageImporter::SayForMessage(std::uint32_t recordsBefore, std::string_view format,
                                    std::initializer_list<text::ConsolePiece> pieces) {
  Queue(console, recordsBefore, /*isRunLine=*/false, format, pieces);
}

void MessageImporter::Queue(platform::Console& target, std::uint32_t recordsBefore, bool isRunLine,
                            std::string_view format, std::initializer_list<text::ConsolePiece> pieces) {
  text::AppendConsoleBytes(waitingText, target.Charset(), format, pieces);
  waitingLines.push_back({recordsBefore, waitingText.size(), &target, isRunLine});
  SayWrittenLines();
}

void MessageImporter::SayWrittenLines() {
  const std::uint32_t written = messageTable.RecordsWritten();
  std::size_t due = 0;
  while (due < waitingLines.size() && waitingLines[due].recordsBefore <= written) ++due;
  if (due > 0) WriteWaitingLines(due, /*runLinesOnly=*/false);
}

void MessageImporter::DropUnwrittenLines() { WriteWaitingLines(waitingLines.size(), /*runLinesOnly=*/true); }

void MessageImporter::WriteWaitingLines(std::size_t count, bool runLinesOnly) {
  // Lines that follow each other on the same console go out in one write.
  platform::Console* target = nullptr;
  std::size_t from = 0, to = 0, start = 0;
  auto flush = [&] {
    if (target != nullptr && to > from) target->Write(std::string_view(waitingText).substr(from, to - from));
  };
  for (std::size_t index = 0; index < count; ++index) {
    const WaitingLine& line = waitingLines[index];
    if (!runLinesOnly || line.isRunLine) {
      if (line.target != target || start != to) {
        flush();
        target = line.target;
        from = start;
      }
      to = line.end;
    }
    start = line.end;
  }
  flush();
  const std::size_t said = count > 0 ? waitingLines[count - 1].end : 0;
  waitingText.erase(0, said);
  waitingLines.erase(waitingLines.begin(), waitingLines.begin() + static_cast<std::ptrdiff_t>(count));
  for (WaitingLine& line : waitingLines) line.end -= said;
}

void MessageImporter::ForgetProgressLine() {
  assert(!waitingLines.empty() && waitingLines.back().recordsBefore > recordsAppended && "the message's own line");
  waitingLines.pop_back();
  waitingText.resize(waitingLines.empty() ? 0 : waitingLines.back().end);
}

void MessageImporter::ShowProgress(bool memoBegun) {
  // The line of a message whose memo is begun waits for its record; that of one rejected now does not.
  SayForMessage(memoBegun ? recordsAppended + 1 : recordsAppended, import_texts::kProgress,
                {text::MessageText(Trimmed(record.Text(msgdb::kAreaField))),
                 text::MessageText(Trimmed(record.Text(msgdb::kSubjectField)))});
}

void MessageImporter::ShowError(Rejection rejection) {
  const std::string_view areaField = record.Text(msgdb::kAreaField);
  const std::string_view area = areaField.substr(0, areaField.find(' '));
  const char* field = nullptr;
  switch (rejection) {
    case Rejection::kBadArea:
      SayForMessage(recordsAppended, import_texts::kBadArea);
      return;
    case Rejection::kMemoNotBegun:
      SayForMessage(recordsAppended, import_texts::kMemoNotBegun);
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
  SayForMessage(recordsAppended, import_texts::kBadHeaderLine, {text::ProgramText(field), text::MessageText(area)});
}

ReadEnd MessageImporter::WriteFailed() {
  somethingLeftOut = true;
  SayWrittenLines();
  DropUnwrittenLines();  // the messages they speak for are lost
  return ReadEnd::kWriteFailed;
}

ReadEnd MessageImporter::ReadFailed() {
  somethingLeftOut = true;
  readFailure = NotedFailureReason();
  return ReadEnd::kReadFailed;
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
  ++rejected;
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
    // unused space in MSG.DBT, and the record the progress line waits for is never written.
    ForgetProgressLine();
    return ReadFailed();
  }
  if (!messageTable.Append(record).IsOk()) return WriteFailed();
  ++recordsAppended;
  SayWrittenLines();
  return std::nullopt;
}

std::optional<ReadEnd> MessageImporter::ReadMessage() {
  assert(exportIsOpen && tableIsOpen && "an Open that opened the export comes first");
  const std::optional<HeaderResult> header = parser->NextMessage(record);
  if (!header) return parser->ReadFailed() ? ReadFailed() : ReadEnd::kEndOfExport;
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
