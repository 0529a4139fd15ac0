#include "import/import_run.h"

#include <cassert>
#include <optional>
#include <string>
#include <vector>

#include "text/console_text.h"

namespace import {
namespace {

ImportOutcome Worse(ImportOutcome outcome, ImportOutcome other) { return other > outcome ? other : outcome; }

// The format with its first "%d" replaced by the number: the console fills only %s.
std::string WithCount(std::string format, std::uint32_t count) {
  format.replace(format.find("%d"), 2, std::to_string(count));
  return format;
}

// The line of a failure and, on the errors, its reason, in their place among the importer's lines.
ImportOutcome SayFailure(MessageImporter& importer, RunFailure failure, const std::string& path,
                         const FailureReason& reason, platform::Console& output, platform::Console& errors) {
  const FailureReport report = ReportFor(failure);
  importer.Say(output, report.line, {text::FileName(path)});
  importer.Say(errors, import_texts::kFailureReason, {text::FileName(path), reason.Piece()});
  return report.outcome;
}

// An export that was opened, as its reading ended.
struct ReadExport {
  const std::string* name;
  bool readFailed;
  FailureReason readFailure;
  // For -d: every message of it was stored, and how many records the run had appended at its end.
  bool allStored;
  std::uint32_t recordsEnd;
};

ReadExport EndOf(const std::string& name, ReadEnd end, const MessageImporter& importer) {
  const bool readFailed = end == ReadEnd::kReadFailed;
  return {&name, readFailed, readFailed ? importer.ReadFailure() : FailureReason{}, importer.AllStored(),
          importer.RecordsAppended()};
}

// The lines that close an export: its read error, then what was not read in it: no message
// recognised where it held text (not said after a read error, which may have hidden them), and
// dates that did not read.
ImportOutcome SayEndOfExport(MessageImporter& importer, const ReadExport& read, platform::Console& output,
                             platform::Console& errors) {
  ImportOutcome outcome = ImportOutcome::kDone;
  if (read.readFailed) {
    outcome = SayFailure(importer, RunFailure::kExportNotRead, *read.name, read.readFailure, output, errors);
  } else if (importer.MessagesFound() == 0 && importer.TextOutsideMessages()) {
    importer.Say(output, import_texts::kNothingRecognised, {text::FileName(*read.name)});
  }
  if (importer.UnreadDates() > 0) {
    importer.Say(output, WithCount(import_texts::kCheckDateSettings, importer.UnreadDates()),
                 {text::FileName(importer.SettingsPath())});
  }
  return outcome;
}

}  // namespace

ImportOutcome ReportFailure(RunFailure failure, const std::string& path, const FailureReason& reason,
                            platform::Console& output, platform::Console& errors) {
  const FailureReport report = ReportFor(failure);
  platform::Print(output, report.line, {text::FileName(path)});
  platform::Print(errors, import_texts::kFailureReason, {text::FileName(path), reason.Piece()});
  return report.outcome;
}

ImportOutcome RunImport(const ImportRequest& request, const std::string& programPath, platform::FileSystem& fileSystem,
                        platform::Clock& clock, platform::Console& output, platform::Console& errors) {
  assert(request.standardOption == platform::StandardOption::kNone && !request.refusal && "a sound request");
  const std::vector<std::string>& exportNames = request.exportNames;
  platform::Print(output, import_texts::kTitle);
  MessageImporter importer(fileSystem, clock, output);
  ImportOutcome outcome = ImportOutcome::kDone;
  // The exports read to their end before the last one, for -d. The last one read, or the one
  // whose writing failed, is told only after the table is closed, whose failure comes first.
  std::vector<ReadExport> readExports;
  std::optional<ReadExport> lastRead;
  bool archiveFailed = false;
  bool writeFailed = false;
  for (std::size_t index = 0; index < exportNames.size(); ++index) {
    const std::string& exportName = exportNames[index];
    const OpenResult opened = importer.Open(exportName, programPath);
    if (opened.status == OpenStatus::kExportNotOpened) {
      outcome = Worse(outcome,
                      SayFailure(importer, RunFailure::kExportNotOpened, opened.path, opened.reason, output, errors));
      continue;
    }
    if (opened.status == OpenStatus::kTableNotOpened) {
      // Nothing can be stored, so no later export is read.
      outcome = Worse(outcome,
                      SayFailure(importer, RunFailure::kArchiveNotOpened, opened.path, opened.reason, output, errors));
      archiveFailed = true;
      break;
    }
    std::optional<ReadEnd> end;
    while (!end) end = importer.ReadMessage();
    const ReadExport read = EndOf(exportName, *end, importer);
    writeFailed = *end == ReadEnd::kWriteFailed;
    if (writeFailed || index + 1 == exportNames.size()) {
      // After a write failure the table takes nothing more: the later exports are not read.
      lastRead = read;
      break;
    }
    importer.EndExport();
    outcome = Worse(outcome, SayEndOfExport(importer, read, output, errors));
    if (!read.readFailed) readExports.push_back(read);
  }

  if (importer.TableIsOpen()) {
    const msgdb::ArchiveResult closed = importer.Close();
    // The writer keeps the first failure of its writing, and the closing reports it.
    assert((!writeFailed || !closed.IsOk()) && "a failed write fails the closing");
    if (!closed.IsOk()) {
      // What was stored until the failure stays.
      const FailureReport report = ReportFor(RunFailure::kArchiveNotWritten);
      importer.Say(output, report.line, {text::FileName(importer.PathOf(closed.file))});
      outcome = Worse(outcome, report.outcome);
      archiveFailed = true;
    }
  }
  if (lastRead) {
    outcome = Worse(outcome, SayEndOfExport(importer, *lastRead, output, errors));
    // The export being read when the archive failed is never deleted.
    if (!lastRead->readFailed && !archiveFailed) readExports.push_back(*lastRead);
  }

  if (request.deleteAfter) {
    // An export goes only once the records of all its messages are committed.
    const std::uint32_t stored = importer.RecordsStored();
    for (const ReadExport& read : readExports) {
      const std::string& name = *read.name;
      if (!read.allStored || read.recordsEnd > stored) {
        importer.Say(output, import_texts::kNotDeleting, {text::FileName(name)});
        continue;
      }
      importer.Say(output, import_texts::kDeleting, {text::FileName(name)});
      ForgetFailureReason();
      if (!fileSystem.Remove(name)) {
        outcome = Worse(
            outcome, SayFailure(importer, RunFailure::kExportNotDeleted, name, NotedFailureReason(), output, errors));
      }
    }
  }
  if (exportNames.size() > 1) {
    importer.Say(output, WithCount(WithCount(import_texts::kTotals, importer.RecordsStored()), importer.Rejected()));
  }
  return outcome;
}

}  // namespace import
