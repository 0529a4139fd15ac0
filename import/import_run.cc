#include "import/import_run.h"

#include "import/command_line.h"
#include "import/import_texts.h"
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

ExitCode RunImport(const std::vector<std::string>& arguments, const std::string& programPath,
                   platform::FileSystem& fileSystem, platform::Clock& clock, platform::Console& console) {
  MessageImporter importer(fileSystem, clock, console);
  platform::Print(console, import_texts::kTitle);
  if (arguments.empty()) {
    platform::Print(console, import_texts::kUsage);
    platform::Print(console, import_texts::kUsageDelete);
    return ExitCode::kUsage;
  }

  const CommandLine commandLine = ReadArguments(arguments);
  const bool deleteAfter = commandLine.deleteAfter;
  const std::string& exportName = commandLine.exportName;

  switch (importer.Open(exportName, programPath)) {
    case OpenResult::kOpened:
      break;
    case OpenResult::kTableNotOpened:
      (void)importer.Close();  // nothing was stored; the export stays
      return ExitCode::kStorageFailed;
    case OpenResult::kExportNotOpened:
    case OpenResult::kAlreadyOpen:
      platform::Print(console, import_texts::kCannotOpen, {text::FileName(exportName)});
      return ExitCode::kExportFailed;
  }

  bool writeFailed = false;
  bool readFailed = false;
  for (;;) {
    const ReadResult result = importer.ReadMessage();
    if (result == ReadResult::kEndOfExport) break;
    if (result == ReadResult::kWriteFailed) {
      writeFailed = true;  // its line is printed; the records stored so far stay
      break;
    }
    if (result == ReadResult::kReadFailed) {
      readFailed = true;  // what was stored until then stays
      break;
    }
  }
  (void)importer.Close();  // TableClosed tells how the table fared
  if (!importer.TableClosed() && !writeFailed) {
    platform::Print(console, import_texts::kCannotWrite, {text::FileName(importer.FailedPath())});
    writeFailed = true;
  }
  if (readFailed) platform::Print(console, import_texts::kCannotRead, {text::FileName(exportName)});
  SayWhatWasNotRead(importer, exportName, readFailed, console);
  if (writeFailed) return ExitCode::kStorageFailed;
  if (readFailed) return ExitCode::kExportFailed;

  if (deleteAfter) {
    if (importer.AllStored()) {
      platform::Print(console, import_texts::kDeleting, {text::FileName(exportName)});
      if (!fileSystem.Remove(exportName)) {
        platform::Print(console, import_texts::kCannotDelete, {text::FileName(exportName)});
        return ExitCode::kExportFailed;
      }
    } else {
      platform::Print(console, import_texts::kNotDeleting, {text::FileName(exportName)});
    }
  }
  return ExitCode::kDone;
}

}  // namespace import
