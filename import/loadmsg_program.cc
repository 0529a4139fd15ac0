/*
 * Takes a command line from its arguments to an exit code. The parsed request is sorted out in
 * order: a standard option is answered, a refusal prints the usage text, and only a request with
 * neither goes on to the data directory and the import. These early returns are what satisfies
 * RunImport's assertion that the request is sound.
 */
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
  // {"-x", "--help"} ends here with kDone, as the parse sets no refusal beside a standard option.
  switch (request.standardOption) {
    case platform::StandardOption::kHelp:
      platform::Print(output, import_texts::kTitle);
      platform::Print(output, import_texts::kHelp);
      platform::Print(output, platform::kWhereFilesLiveHelp);
      platform::Print(output, import_texts::kHelpEnd);
      return ImportOutcome::kDone;
    case platform::StandardOption::kVersion:
      platform::Print(output, import_texts::kVersion);
      return ImportOutcome::kDone;
    case platform::StandardOption::kNone:
      break;
  }
  if (request.refusal) {
    switch (*request.refusal) {
      case Refusal::kNoArguments:
        platform::Print(output, import_texts::kTitle);
        PrintUsage(output);
        break;
      case Refusal::kUnknownOption:
        platform::Print(errors, import_texts::kUnknownOption, {text::FileName(request.unknownOption)});
        PrintUsage(errors);
        break;
      case Refusal::kNoFileName:
        PrintUsage(errors);
        break;
    }
    return ImportOutcome::kUsage;
  }
  if (location.inDataDirectory) {
    // Dropping whatever was noted earlier keeps an old reason from being told as this directory's.
    ForgetFailureReason();
    // On failure RunImport, which prints the title otherwise, is not reached, so the title is
    // printed here.
    if (!directories.MakeDirectories(location.dataDirectory)) {
      // As for a MSG.DBF that cannot be opened: the archive has no place.
      platform::Print(output, import_texts::kTitle);
      return ReportFailure(RunFailure::kArchiveNotOpened, location.dataDirectory, NotedFailureReason(), output, errors);
    }
  }
  return RunImport(request, location.programPath, fileSystem, clock, output, errors);
}

}  // namespace import
