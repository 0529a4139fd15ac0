#include "import/import_run.h"

#include <cassert>
#include <optional>

#include "import/message_importer.h"
#include "text/console_text.h"

namespace import {
namespace {

// The lines that close a run: when the export held text but no message was recognised in it (not
// said after a read error, which may have hidden them), and when dates did not read.
void SayWhatWasNotRead(const MessageImporter& importer, const std::string& exportName, bool readFailed,
                       platform::Console& console) {
  if (!readFailed && importer.MessagesFound() == 0 && importer.TextOutsideMessages()) {
    platform::Print(console, import_texts::kNothingRecognised, {text::FileName(exportName)});
  }
  if (importer.UnreadDates() > 0) {
    // The console fills only %s: the count goes in first.
    std::string text = import_texts::kCheckDateSettings;
    text.replace(text.find("%d"), 2, std::to_string(importer.UnreadDates()));
    platform::Print(console, text, {text::FileName(importer.SettingsPath())});
  }
}

}  // namespace

ImportOutcome ReportFailure(RunFailure failure, const std::string& path, platform::Console& console) {
  const FailureReport report = ReportFor(failure);
  platform::Print(console, report.line, {text::FileName(path)});
  return report.outcome;
}

ImportOutcome RunImport(const ImportRequest& request, const std::string& programPath, platform::FileSystem& fileSystem,
                        platform::Clock& clock, platform::Console& console) {
  assert(request.standardOption == platform::StandardOption::kNone && !request.refusal && "a sound request");
  const std::string& exportName = request.exportName;
  platform::Print(console, import_texts::kTitle);
  MessageImporter importer(fileSystem, clock, console);
  const OpenResult opened = importer.Open(exportName, programPath);
  switch (opened.status) {
    case OpenStatus::kOpened:
      break;
    case OpenStatus::kExportNotOpened:
      return ReportFailure(RunFailure::kExportNotOpened, exportName, console);
    case OpenStatus::kTableNotOpened:
      return ReportFailure(RunFailure::kArchiveNotOpened, importer.PathOf(opened.refused), console);
  }

  std::optional<ReadEnd> end;
  while (!end) end = importer.ReadMessage();
  const msgdb::ArchiveResult closed = importer.Close();
  // The writer keeps the first failure of its writing, and the closing reports it.
  assert((*end != ReadEnd::kWriteFailed || !closed.IsOk()) && "a failed write fails the closing");

  // What was stored until a failure stays. A read error that the closing then fails too is told
  // after it; the archive's failure decides the outcome.
  std::optional<ImportOutcome> failed;
  if (!closed.IsOk()) failed = ReportFailure(RunFailure::kArchiveNotWritten, importer.PathOf(closed.file), console);
  const bool readFailed = *end == ReadEnd::kReadFailed;
  if (readFailed) {
    const ImportOutcome outcome = ReportFailure(RunFailure::kExportNotRead, exportName, console);
    if (!failed) failed = outcome;
  }
  SayWhatWasNotRead(importer, exportName, readFailed, console);
  if (failed) return *failed;

  if (!request.deleteAfter) return ImportOutcome::kDone;
  if (!importer.AllStored()) {
    platform::Print(console, import_texts::kNotDeleting, {text::FileName(exportName)});
    return ImportOutcome::kDone;
  }
  platform::Print(console, import_texts::kDeleting, {text::FileName(exportName)});
  if (!fileSystem.Remove(exportName)) return ReportFailure(RunFailure::kExportNotDeleted, exportName, console);
  return ImportOutcome::kDone;
}

}  // namespace import
