#include "dump/dump_run.h"

#include "dump/command_line.h"
#include "dump/console_output.h"
#include "dump/dump_texts.h"
#include "dump/export_file.h"
#include "dump/export_layout.h"
#include "dump/list_line.h"
#include "dump/message_filter.h"
#include "dump/read_back_check.h"
#include "dump/typed_text.h"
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

void PrintUsage(platform::Console& console) {
  platform::Print(console, dump_texts::kUsage);
  platform::Print(console, dump_texts::kUsageOptions);
}

void PrintProblem(platform::Console& errors, const CommandLine& commandLine) {
  const text::ConsolePiece argument = text::FileName(commandLine.problemArgument);
  const text::ConsolePiece value = text::FileName(commandLine.problemValue);
  switch (commandLine.problem) {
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
    case UsageProblem::kNone:
      break;
  }
}

// The filter of the command line, its texts in CP437; false, after the line that says which option
// holds a character that code page 437 lacks.
bool MakeFilter(const CommandLine& commandLine, platform::Console& output, platform::Console& errors,
                MessageFilter& filter) {
  const struct {
    const char* option;
    const std::vector<std::string>& texts;
    void (MessageFilter::*add)(std::string_view);
  } conditions[] = {
      {"--area", commandLine.areas, &MessageFilter::AddArea},
      {"--from", commandLine.senders, &MessageFilter::AddSender},
      {"--to", commandLine.recipients, &MessageFilter::AddRecipient},
      {"--subject", commandLine.subjects, &MessageFilter::AddSubject},
      {"--text", commandLine.bodyTexts, &MessageFilter::AddBodyText},
  };
  for (const auto& condition : conditions) {
    for (const std::string& typed : condition.texts) {
      std::string cp437;
      // Typed by the user who reads the output: in its character set.
      if (!TypedTextToCp437(output.Charset(), typed, cp437)) {
        platform::Print(errors, dump_texts::kNotCp437, {text::ProgramText(condition.option)});
        return false;
      }
      (filter.*condition.add)(cp437);
    }
  }
  filter.SetDates(commandLine.since, commandLine.until);
  return true;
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
  Dump(const CommandLine& asked, platform::FileSystem& files, platform::Console& console,
       platform::Console& errorConsole, int terminalColumns)
      : commandLine(asked),
        fileSystem(files),
        reader(files),
        exportFile(files),
        errors(errorConsole),
        columns(terminalColumns),
        output(console) {}

  ExitCode Run(const std::string& programPath, MessageFilter& filter);

 private:
  ExitCode ArchiveFailed(msgdb::ArchiveResult failure, std::uint32_t recordNumber);
  ExitCode ExportFailed(ExportFileResult result);
  void Show(std::uint32_t recordNumber, const msgdb::MessageRecord& record, bool hasMemo, std::string_view body);
  void ShowMessage(std::string_view body);
  void WriteMessage(std::uint32_t recordNumber, const msgdb::MessageRecord& record, bool hasMemo,
                    std::string_view body);
  void PrintNote(const char* text, const ReadBackCount& count);

  const CommandLine& commandLine;
  platform::FileSystem& fileSystem;
  msgdb::ArchiveReader reader;
  ExportFile exportFile;
  platform::Console& errors;
  int columns;
  ConsoleOutput output;
  settings::Settings settings;
  ListColumns listColumns{};
  ExportHeader header;
  char line[kListLineRoom];
  std::uint32_t matches = 0;
  ReadBackCount split;
  ReadBackCount changed;
};

ExitCode Dump::ArchiveFailed(msgdb::ArchiveResult failure, std::uint32_t recordNumber) {
  output.Flush();  // what was shown stays before the line
  exportFile.Abandon();
  const char* text = dump_texts::kCannotOpen;
  switch (failure.status) {
    case msgdb::ArchiveStatus::kForeign:
      text = failure.file == msgdb::ArchiveFile::kMemo ? dump_texts::kForeignMemo : dump_texts::kForeignTable;
      break;
    case msgdb::ArchiveStatus::kIoError:
      if (recordNumber != 0) text = dump_texts::kCannotRead;
      break;
    case msgdb::ArchiveStatus::kMemoOutside:
      text = dump_texts::kMemoOutside;
      break;
    case msgdb::ArchiveStatus::kMemoWithoutEnd:
      text = dump_texts::kMemoWithoutEnd;
      break;
    case msgdb::ArchiveStatus::kCannotOpen:
    case msgdb::ArchiveStatus::kCannotClose:  // a reader closes nothing that could fail
    case msgdb::ArchiveStatus::kOk:
      break;
  }
  platform::Print(errors, text,
                  {text::FileName(reader.PathOf(failure.file)), text::ProgramText(std::to_string(recordNumber))});
  return ExitCode::kArchiveFailed;
}

ExitCode Dump::ExportFailed(ExportFileResult result) {
  output.Flush();
  platform::Print(errors,
                  result == ExportFileResult::kExists ? dump_texts::kExportExists : dump_texts::kCannotWriteExport,
                  {text::FileName(commandLine.exportPath)});
  return ExitCode::kExportFailed;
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

void Dump::WriteMessage(std::uint32_t recordNumber, const msgdb::MessageRecord& record, bool hasMemo,
                        std::string_view body) {
  switch (CheckReadBack(record, header, hasMemo, body, settings)) {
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

void Dump::Show(std::uint32_t recordNumber, const msgdb::MessageRecord& record, bool hasMemo, std::string_view body) {
  switch (commandLine.form) {
    case OutputForm::kList:
      output.AddMessageLine(std::string_view(line, FormatListLine(line, listColumns, recordNumber, record)));
      break;
    case OutputForm::kCount:
      break;
    case OutputForm::kMessages:
      LayOutHeader(record, settings, header);
      ShowMessage(body);
      break;
    case OutputForm::kExport:
      LayOutHeader(record, settings, header);
      WriteMessage(recordNumber, record, hasMemo, body);
      break;
  }
}

void Dump::PrintNote(const char* text, const ReadBackCount& count) {
  if (count.messages == 0) return;
  platform::Print(
      errors, text,
      {text::ProgramText(std::to_string(count.messages)), text::ProgramText(std::to_string(count.firstRecord))});
}

ExitCode Dump::Run(const std::string& programPath, MessageFilter& filter) {
  std::string settingsPath = programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: what the file lacks keeps its default
  const bool isExport = commandLine.form == OutputForm::kExport;
  if (isExport && fileSystem.Kind(commandLine.exportPath) != platform::PathKind::kMissing) {
    return ExportFailed(ExportFileResult::kExists);  // before anything is read
  }

  const msgdb::ArchiveResult opened = reader.Open(platform::SiblingPath(programPath, "MSG.DBF"));
  if (!opened.IsOk()) return ArchiveFailed(opened, 0);
  // A list or a count needs no memo, and a damaged one is of no matter to it.
  const bool needsMemos = commandLine.form == OutputForm::kMessages || isExport || filter.NeedsBody();
  if (needsMemos) {
    const msgdb::ArchiveResult memosOpened = reader.OpenMemos();
    if (!memosOpened.IsOk()) return ArchiveFailed(memosOpened, 0);
  }
  if (isExport) {
    const ExportFileResult begun = exportFile.Begin(commandLine.exportPath);
    if (begun != ExportFileResult::kOk) return ExportFailed(begun);
  }
  listColumns = ColumnsFor(columns > 0 ? columns : kColumnsWithoutTerminal, reader.RecordCount());

  // Oldest first; --record names one of them, and one past the last names none.
  std::uint32_t first = 1, last = reader.RecordCount();
  if (commandLine.record != 0) {
    first = commandLine.record;
    last = commandLine.record <= reader.RecordCount() ? commandLine.record : 0;
  }
  std::string body;
  for (std::uint32_t number = first; number >= first && number <= last; ++number) {
    const msgdb::MessageRecord* found = nullptr;
    const msgdb::ArchiveResult read = reader.ReadRecord(number, found);
    if (!read.IsOk()) return ArchiveFailed(read, number);
    const msgdb::MessageRecord& record = *found;
    // Marked deleted by another dBase program: no longer a message of the archive.
    if (record.bytes[0] == kDeletedFlag || !filter.MatchesRecord(record)) continue;
    bool hasMemo = false;
    if (needsMemos) {
      const msgdb::ArchiveResult memoRead = reader.ReadMemo(record, body, hasMemo);
      if (!memoRead.IsOk()) return ArchiveFailed(memoRead, number);
      if (filter.NeedsBody() && !filter.MatchesBody(body)) continue;
    }
    ++matches;
    Show(number, record, hasMemo, body);
  }

  if (commandLine.form == OutputForm::kCount) output.AddProgramText(std::to_string(matches) + "\n");
  output.Flush();
  if (isExport) {
    const ExportFileResult finished = exportFile.Finish();
    if (finished != ExportFileResult::kOk) return ExportFailed(finished);
    PrintNote(dump_texts::kSplitNote, split);
    PrintNote(dump_texts::kChangedNote, changed);
  }
  return ExitCode::kDone;
}

}  // namespace

ExitCode RunDumpmsg(const std::vector<std::string>& arguments, const std::string& programPath,
                    platform::FileSystem& fileSystem, platform::Console& output, platform::Console& errors,
                    int columns) {
  const CommandLine commandLine = ParseCommandLine(arguments);
  switch (commandLine.action) {
    case CommandAction::kHelp:
      platform::Print(output, dump_texts::kTitle);
      PrintUsage(output);
      return ExitCode::kDone;
    case CommandAction::kVersion:
      platform::Print(output, dump_texts::kVersion);
      return ExitCode::kDone;
    case CommandAction::kBadUsage:
      PrintProblem(errors, commandLine);
      PrintUsage(errors);
      return ExitCode::kUsage;
    case CommandAction::kDump:
      break;
  }
  MessageFilter filter;
  if (!MakeFilter(commandLine, output, errors, filter)) {
    PrintUsage(errors);
    return ExitCode::kUsage;
  }
  Dump dump(commandLine, fileSystem, output, errors, columns);
  return dump.Run(programPath, filter);
}

}  // namespace dump
