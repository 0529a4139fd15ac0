#include "import/loadmsg_program.h"

#include "import/import_request.h"
#include "import/import_run.h"

namespace import {
namespace {

void PrintUsage(platform::Console& console) {
  platform::Print(console, import_texts::kUsage);
  platform::Print(console, import_texts::kUsageDelete);
}

}  // namespace

ImportOutcome RunLoadmsg(const std::vector<std::string>& arguments, const platform::ProgramLocation& location,
                         platform::FileSystem& fileSystem, platform::DirectoryMaker& directories,
                         platform::Clock& clock, platform::Console& output, platform::Console& errors) {
  const ImportRequest request = ParseImportRequest(arguments);
  switch (request.standardOption) {
    case platform::StandardOption::kHelp:
      platform::Print(output, import_texts::kTitle);
      PrintUsage(output);
      platform::Print(output, import_texts::kUsageOptions);
      return ImportOutcome::kDone;
    case platform::StandardOption::kVersion:
      platform::Print(output, import_texts::kVersion);
      return ImportOutcome::kDone;
    case platform::StandardOption::kNone:
      break;
  }
  if (request.refusal) {
    if (*request.refusal == Refusal::kNoArguments) {
      platform::Print(output, import_texts::kTitle);
      PrintUsage(output);
    } else {
      PrintUsage(errors);
    }
    return ImportOutcome::kUsage;
  }
  if (location.inDataDirectory && !directories.MakeDirectories(location.dataDirectory)) {
    // As for a MSG.DBF that cannot be opened: the archive has no place.
    platform::Print(output, import_texts::kTitle);
    return ReportFailure(RunFailure::kArchiveNotOpened, location.dataDirectory, output);
  }
  return RunImport(request, location.programPath, fileSystem, clock, output);
}

}  // namespace import
