#include "dump/dump_run.h"

#include <optional>

#include "dump/console_output.h"
#include "dump/dump_request.h"
#include "dump/export_file.h"
#include "dump/export_layout.h"
#include "dump/json_line.h"
#include "dump/list_line.h"
#include "dump/message_filter.h"
#include "dump/read_back_check.h"
#include "dump/record_list.h"
#include "editor_header/header_layout.h"
#include "msgdb/archive_reader.h"
#include "platform/program_path.h"
#include "settings/settings.h"
#include "text/console_text.h"

namespace dump {
namespace {

constexpr int kColumnsWithoutTerminal = 80;
constexpr char kDeletedFlag = '*';
constexpr const char* kLineEnd = "\r\n";  // in the export

// What a run stopped short on.
enum class FailedOn : std::uint8_t {
  kCommandLine,  // `usage` says what is wrong with it
  kExportFile,   // the file of -o at `path`: `exportResult` is kExists or kFailed
  kArchive,      // `archive` names the file at `path`, `record` the record being read, if one was
  kNoArchive,    // no MSG.DBF in the program directory at `path`
};

// A run that stopped short, for the line that says so.
struct Failure {
  FailedOn where = FailedOn::kCommandLine;
  UsageError usage{};
  ExportFileResult exportResult = ExportFileResult::kFailed;
  msgdb::ArchiveResult archive;
  std::string path;
  std::optional<std::uint32_t> record;
};

void PrintUsage(platform::Console& console) {
  platform::Print(console, dump_texts::kUsage);
  platform::Print(console, dump_texts::kUsageOptions);
  platform::Print(console, platform::kWhereFilesLiveHelp);
  platform::Print(console, dump_texts::kUsageEnd);
}

void PrintProblem(platform::Console& errors, const UsageError& usage) {
  const text::ConsolePiece argument = text::FileName(usage.argument);
  const text::ConsolePiece value = text::FileName(usage.value);
  switch (usage.problem) {
    case UsageProblem::kUnknownOption:
      platform::Print(errors, dump_texts::kUnknownOption, {argument});
      break;
    case UsageProblem::kMissingValue:
      platform::Print(errors, dump_texts::kMissingValue, {argument});
      break;
    case UsageProblem::kBadDate:
      platform::Print(errors, dump_texts::kBadDate, {argument, value});
      break;
    case UsageProblem::kBadRecord:
      platform::Print(errors, dump_texts::kBadRecord, {value});
      break;
    case UsageProblem::kFormsTogether:
      platform::Print(errors, dump_texts::kFormsTogether);
      break;
    case UsageProblem::kExtraArgument:
      platform::Print(errors, dump_texts::kExtraArgument, {argument});
      break;
    case UsageProblem::kNotInLocale:
      platform::Print(errors, dump_texts::kNotInLocale, {text::ProgramText(usage.argument), value});
      break;
    case UsageProblem::kNotCp437:
      platform::Print(errors, dump_texts::kNotCp437, {text::ProgramText(usage.argument)});
      break;
  }
}

// The line of a failure of the archive; its %s are the file's path and the record's number.
const char* ArchiveLine(const msgdb::ArchiveResult& failure, std::optional<std::uint32_t> record) {
  switch (failure.status) {
    case msgdb::ArchiveStatus::kForeign:
      return failure.file == msgdb::ArchiveFile::kMemo ? dump_texts::kForeignMemo : dump_texts::kForeignTable;
    case msgdb::ArchiveStatus::kIoError:
      return record ? dump_texts::kCannotRead : dump_texts::kCannotOpen;
    case msgdb::ArchiveStatus::kMemoOutside:
      return dump_texts::kMemoOutside;
    case msgdb::ArchiveStatus::kMemoWithoutEnd:
      return dump_texts::kMemoWithoutEnd;
    case msgdb::ArchiveStatus::kCannotOpen:
    case msgdb::ArchiveStatus::kCannotClose:  // a reader closes nothing that could fail
    case msgdb::ArchiveStatus::kOk:
      break;
  }
  return dump_texts::kCannotOpen;
}

// Prints the line of a run that stopped short, and gives its outcome: where a failure becomes the
// exit code.
DumpOutcome Report(const Failure& failure, platform::Console& errors) {
  switch (failure.where) {
    case FailedOn::kCommandLine:
      PrintProblem(errors, failure.usage);
      PrintUsage(errors);
      return DumpOutcome::kUsage;
    case FailedOn::kExportFile:
      platform::Print(errors,
                      failure.exportResult == ExportFileResult::kExists ? dump_texts::kExportExists
                                                                        : dump_texts::kCannotWriteExport,
                      {text::FileName(failure.path)});
      return DumpOutcome::kExportFailed;
    case FailedOn::kNoArchive:
      platform::Print(errors, dump_texts::kNoArchive, {text::FileName(failure.path)});
      return DumpOutcome::kArchiveFailed;
    case FailedOn::kArchive:
      break;
  }
  platform::Print(errors, ArchiveLine(failure.archive, failure.record),
                  {text::FileName(failure.path), text::ProgramText(std::to_string(failure.record.value_or(0)))});
  return DumpOutcome::kArchiveFailed;
}

// How many messages of the export will not read back as they are stored, and the first of them.
struct ReadBackCount {
  std::uint32_t messages = 0;
  std::uint32_t firstRecord = 0;

  void Add(std::uint32_t recordNumber) {
    if (messages++ == 0) firstRecord = recordNumber;
  }
};

class Dump {
 public:
  Dump(const DumpRequest& asked, platform::FileSystem& files, platform::Console& outputConsole,
       platform::Console& errorConsole, int terminalColumns);

  // Reads the archive and gives the messages that match as the request asks. On a failure what was
  // shown stays on the console, nothing is left of the export, and the failure is given for its line.
  // When no message matched, the export is not made either.
  std::optional<Failure> Run(const std::string& programPath);
  std::uint32_t Matches() const { return matches; }

 private:
  std::optional<Failure> Read(const std::string& programPath);
  std::optional<Failure> ListRecordsAlone(const std::string& tablePath, std::uint32_t first, std::uint32_t last);
  Failure ArchiveFailed(msgdb::ArchiveResult failure, std::optional<std::uint32_t> record) const;
  Failure NoArchive(const std::string& programPath) const;
  Failure ExportFailed(ExportFileResult result) const;
  void Show(std::uint32_t recordNumber, const msgdb::MessageRecord& record, std::optional<std::string_view> memo);
  void ShowMessage(std::string_view body);
  void WriteMessage(std::uint32_t recordNumber, const msgdb::MessageRecord& record,
                    std::optional<std::string_view> memo);
  void PrintNote(const char* text, const ReadBackCount& count);

  const DumpRequest& request;
  platform::FileSystem& fileSystem;
  msgdb::ArchiveReader reader;
  ExportFile exportFile;
  platform::Console& console;
  platform::Console& errors;
  int columns;
  ConsoleOutput output;
  MessageFilter filter;
  settings::Settings settings;
  ListColumns listColumns{};
  std::optional<ListLines> listLines;  // the output reads past the end of its lines
  static_assert(ListLines::kReadAhead >= ConsoleOutput::kReadAhead, "room to read past the longest line");
  ExportHeader header;
  std::string jsonLine;
  std::uint32_t matches = 0;
  ReadBackCount split;
  ReadBackCount changed;
};

Dump::Dump(const DumpRequest& asked, platform::FileSystem& files, platform::Console& outputConsole,
           platform::Console& errorConsole, int terminalColumns)
    : request(asked),
      fileSystem(files),
      reader(files),
      exportFile(files),
      console(outputConsole),
      errors(errorConsole),
      columns(terminalColumns),
      output(outputConsole) {
  for (const std::string& text : request.areas) filter.AddArea(text);
  for (const std::string& text : request.senders) filter.AddSender(text);
  for (const std::string& text : request.recipients) filter.AddRecipient(text);
  for (const std::string& text : request.subjects) filter.AddSubject(text);
  for (const std::string& text : request.bodyTexts) filter.AddBodyText(text);
  filter.SetDates(request.since, request.until);
}

Failure Dump::ArchiveFailed(msgdb::ArchiveResult failure, std::optional<std::uint32_t> record) const {
  Failure archiveFailure;
  archiveFailure.where = FailedOn::kArchive;
  archiveFailure.archive = failure;
  archiveFailure.path = reader.PathOf(failure.file);
  archiveFailure.record = record;
  return archiveFailure;
}

Failure Dump::NoArchive(const std::string& programPath) const {
  Failure noArchive;
  noArchive.where = FailedOn::kNoArchive;
  // The directory as the user knows it: without the '/' that ends it, "." for the current one.
  noArchive.path = platform::SiblingPath(programPath, "");
  if (noArchive.path.size() > 1) noArchive.path.pop_back();
  if (noArchive.path.empty()) noArchive.path = ".";
  return noArchive;
}

Failure Dump::ExportFailed(ExportFileResult result) const {
  Failure exportFailure;
  exportFailure.where = FailedOn::kExportFile;
  exportFailure.exportResult = result;
  exportFailure.path = request.exportPath;
  return exportFailure;
}

void Dump::ShowMessage(std::string_view body) {
  output.AddMessageText(header.separator);
  output.AddProgramText("\n\n");
  for (const std::string* headerLine : {&header.fromLine, &header.toLine, &header.subjectLine}) {
    output.AddMessageLine(*headerLine);
  }
  output.AddProgramText("\n");
  std::string_view bodyLine;
  bool ended = false;
  while (NextMemoLine(body, bodyLine, ended)) output.AddMessageLine(bodyLine);
}

void Dump::WriteMessage(std::uint32_t recordNumber, const msgdb::MessageRecord& record,
                        std::optional<std::string_view> memo) {
  switch (CheckReadBack(record, header, memo, settings)) {
    case ReadBack::kSame:
      break;
    case ReadBack::kSplit:
      split.Add(recordNumber);
      break;
    case ReadBack::kChanged:
      changed.Add(recordNumber);
      break;
  }
  exportFile.Write(header.separator);
  exportFile.Write(kLineEnd);
  exportFile.Write(kLineEnd);
  for (const std::string* headerLine : {&header.fromLine, &header.toLine, &header.subjectLine}) {
    exportFile.Write(*headerLine);
    exportFile.Write(kLineEnd);
  }
  exportFile.Write(kLineEnd);
  std::string_view body = memo.value_or(std::string_view());
  std::string_view bodyLine;
  bool ended = false;
  while (NextMemoLine(body, bodyLine, ended)) {
    exportFile.Write(bodyLine);
    // The importer takes a line that fills its piece as a line, and what follows as the next one:
    // so is such a line of the memo written, without an end of its own. Not the last one: the
    // next message's top line must begin a line.
    if (bodyLine.size() != static_cast<std::size_t>(editor_header::kPieceCharacters) || body.empty()) {
      exportFile.Write(kLineEnd);
    }
  }
}

void Dump::Show(std::uint32_t recordNumber, const msgdb::MessageRecord& record, std::optional<std::string_view> memo) {
  switch (request.form) {
    case OutputForm::kList:
      output.AddMessageLineInRoom(listLines->Format(recordNumber, record));
      break;
    case OutputForm::kCount:
      break;
    case OutputForm::kJson:
      jsonLine.clear();
      AppendJsonLine(jsonLine, recordNumber, record, memo);
      output.AddBytes(jsonLine);
      break;
    case OutputForm::kMessages:
      LayOutHeader(record, settings, header);
      ShowMessage(memo.value_or(std::string_view()));
      break;
    case OutputForm::kExport:
      LayOutHeader(record, settings, header);
      WriteMessage(recordNumber, record, memo);
      break;
  }
}

void Dump::PrintNote(const char* text, const ReadBackCount& count) {
  if (count.messages == 0) return;
  platform::Print(
      errors, text,
      {text::ProgramText(std::to_string(count.messages)), text::ProgramText(std::to_string(count.firstRecord))});
}

std::optional<Failure> Dump::Run(const std::string& programPath) {
  std::optional<Failure> failure = Read(programPath);
  if (failure) {
    output.Flush();  // what was shown stays before the line
    exportFile.Abandon();
  }
  return failure;
}

std::optional<Failure> Dump::ListRecordsAlone(const std::string& tablePath, std::uint32_t first, std::uint32_t last) {
  // A list of more than one turn goes on two threads, the second one with a reader of its own,
  // when the table opens again and holds its records; else on this one.
  msgdb::ArchiveReader secondReader(fileSystem);
  const bool isLong = last >= first && last - first >= kListChunkRecords;
  const bool isShared = isLong && secondReader.Open(tablePath).IsOk() && secondReader.RecordCount() >= last;
  RecordListResult listed;
  if (isShared) {
    MessageFilter secondFilter = filter;
    ListLines secondLines(listColumns);
    ConsoleOutput firstOutput(console);
    ConsoleOutput secondOutput(console);
    firstOutput.HoldLines(kListChunkRecords, kListLineLimit);
    secondOutput.HoldLines(kListChunkRecords, kListLineLimit);
    ListSide firstSide{reader, filter, *listLines, firstOutput};
    ListSide secondSide{secondReader, secondFilter, secondLines, secondOutput};
    listed = ListRecords(firstSide, &secondSide, first, last);
  } else {
    ListSide side{reader, filter, *listLines, output};
    listed = ListRecords(side, nullptr, first, last);
  }
  matches = listed.matches;
  if (!listed.failed.IsOk()) return ArchiveFailed(listed.failed, listed.failedRecord);
  output.Flush();
  return std::nullopt;
}

std::optional<Failure> Dump::Read(const std::string& programPath) {
  std::string settingsPath = programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: what the file lacks keeps its default
  const bool isExport = request.form == OutputForm::kExport;
  if (isExport && fileSystem.Kind(request.exportPath) != platform::PathKind::kMissing) {
    return ExportFailed(ExportFileResult::kExists);  // before anything is read
  }

  const std::string tablePath = platform::SiblingPath(programPath, "MSG.DBF");
  const msgdb::ArchiveResult opened = reader.Open(tablePath);
  if (!opened.IsOk()) {
    // Nothing was ever stored here: a user's first run, or another directory than he thinks.
    if (opened.status == msgdb::ArchiveStatus::kCannotOpen &&
        fileSystem.Kind(tablePath) == platform::PathKind::kMissing) {
      return NoArchive(programPath);
    }
    return ArchiveFailed(opened, std::nullopt);
  }
  // A list or a count needs no memo, and a damaged one is of no matter to it.
  const bool needsMemos =
      request.form == OutputForm::kMessages || request.form == OutputForm::kJson || isExport || filter.NeedsBody();
  if (needsMemos) {
    const msgdb::ArchiveResult memosOpened = reader.OpenMemos();
    if (!memosOpened.IsOk()) return ArchiveFailed(memosOpened, std::nullopt);
  }
  if (isExport) {
    const ExportFileResult begun = exportFile.Begin(request.exportPath);
    if (begun != ExportFileResult::kOk) return ExportFailed(begun);
  }
  listColumns = ColumnsFor(columns > 0 ? columns : kColumnsWithoutTerminal, reader.RecordCount());
  listLines.emplace(listColumns);

  // Oldest first; --record names one of them, and one past the last names none.
  std::uint32_t first = 1, last = reader.RecordCount();
  if (request.record) {
    first = *request.record;
    last = *request.record <= reader.RecordCount() ? *request.record : 0;
  }
  if (request.form == OutputForm::kList && !needsMemos) return ListRecordsAlone(tablePath, first, last);
  std::string body;
  for (std::uint32_t number = first; number >= first && number <= last; ++number) {
    const msgdb::MessageRecord* found = nullptr;
    const msgdb::ArchiveResult read = reader.ReadRecord(number, found);
    if (!read.IsOk()) return ArchiveFailed(read, number);
    const msgdb::MessageRecord& record = *found;
    // Marked deleted by another dBase program: no longer a message of the archive.
    if (record.bytes[0] == kDeletedFlag || !filter.MatchesRecord(record)) continue;
    std::optional<std::string_view> memo;
    if (needsMemos) {
      bool hasMemo = false;
      const msgdb::ArchiveResult memoRead = reader.ReadMemo(record, body, hasMemo);
      if (!memoRead.IsOk()) return ArchiveFailed(memoRead, number);
      if (filter.NeedsBody() && !filter.MatchesBody(body)) continue;
      if (hasMemo) memo = body;
    }
    ++matches;
    Show(number, record, memo);
  }

  if (request.form == OutputForm::kCount) output.AddProgramText(std::to_string(matches) + "\n");
  output.Flush();
  if (isExport && matches == 0) {
    exportFile.Abandon();  // an export of no message would only take the name
  } else if (isExport) {
    const ExportFileResult finished = exportFile.Finish();
    if (finished != ExportFileResult::kOk) return ExportFailed(finished);
    PrintNote(dump_texts::kSplitNote, split);
    PrintNote(dump_texts::kChangedNote, changed);
  }
  return std::nullopt;
}

}  // namespace

DumpOutcome RunDumpmsg(const std::vector<std::string>& arguments, const std::string& programPath,
                       platform::FileSystem& fileSystem, platform::Console& output, platform::Console& errors,
                       int columns) {
  // Texts to look for are typed by the user who reads the output: in its character set.
  const DumpRequest request = ParseDumpRequest(arguments, output.Charset());
  switch (request.standardOption) {
    case platform::StandardOption::kHelp:
      platform::Print(output, dump_texts::kTitle);
      PrintUsage(output);
      return DumpOutcome::kDone;
    case platform::StandardOption::kVersion:
      platform::Print(output, dump_texts::kVersion);
      return DumpOutcome::kDone;
    case platform::StandardOption::kNone:
      break;
  }
  if (request.refusal) {
    Failure refused;
    refused.where = FailedOn::kCommandLine;
    refused.usage = *request.refusal;
    return Report(refused, errors);
  }
  Dump dump(request, fileSystem, output, errors, columns);
  const std::optional<Failure> failure = dump.Run(programPath);
  if (failure) return Report(*failure, errors);
  return dump.Matches() > 0 ? DumpOutcome::kDone : DumpOutcome::kNoneFound;
}

}  // namespace dump
