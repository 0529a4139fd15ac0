#include "import/loadmsg_program.h"

#include "import/command_line.h"
#include "import/import_texts.h"
#include "text/console_text.h"

namespace import {

ExitCode RunLoadmsg(const std::vector<std::string>& arguments, const platform::ProgramLocation& location,
                    platform::FileSystem& fileSystem, platform::DirectoryMaker& directories, platform::Clock& clock,
                    platform::Console& output, platform::Console& errors) {
  const CommandAction action = ParseCommandLine(arguments).action;
  switch (action) {
    case CommandAction::kHelp:
      platform::Print(output, import_texts::kTitle);
      platform::Print(output, import_texts::kUsage);
      platform::Print(output, import_texts::kUsageDelete);
      platform::Print(output, import_texts::kUsageOptions);
      return ExitCode::kDone;
    case CommandAction::kVersion:
      platform::Print(output, import_texts::kVersion);
      return ExitCode::kDone;
    case CommandAction::kBadUsage:
      platform::Print(errors, import_texts::kUsage);
      platform::Print(errors, import_texts::kUsageDelete);
      return ExitCode::kUsage;
    case CommandAction::kNoArguments:
    case CommandAction::kImport:
      break;
  }
  if (action == CommandAction::kImport && location.inDataDirectory &&
      !directories.MakeDirectories(location.dataDirectory)) {
    // As for a MSG.DBF that cannot be opened: the archive has no place.
    platform::Print(output, import_texts::kTitle);
    platform::Print(output, import_texts::kCannotOpen, {text::FileName(location.dataDirectory)});
    return ExitCode::kStorageFailed;
  }
  return RunImport(arguments, location.programPath, fileSystem, clock, output);
}

}  // namespace import
