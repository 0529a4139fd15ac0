#ifndef CAPTURE_CAPTURE_PROGRAM_H_
#define CAPTURE_CAPTURE_PROGRAM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "capture/alert_box.h"
#include "capture/message_capture.h"
#include "platform/console.h"
#include "platform/directory_maker.h"
#include "platform/file_system.h"
#include "platform/program_path.h"
#include "settings/settings.h"

namespace capture {

// snapmsg's exit code for a command line without the body file's name, after the usage text. Every
// other run ends with its capture's result as the exit code.
constexpr int kUsageExitCode = 1;

// Prints the usage text for --help or -h, or the name and version for --version, when the first
// of `arguments` is one of them, and gives true; gives false, printing nothing, for any other
// command line, whose first argument is the body file.
bool AnswerHelpOrVersion(const std::vector<std::string>& arguments, platform::Console& output);

// One run of snapmsg after the platform is built: loads SNAPMSG.INI from the program directory
// into `settings` (which `alertBox` and `capture` read), makes an installed program's data
// directory (alert message 5 when it cannot be made), then stores the message whose body file is
// the first of `arguments` (those after the program's path; the rest are ignored). Gives the exit code.
int RunSnapmsg(const std::vector<std::string>& arguments, const platform::ProgramLocation& location,
               platform::FileSystem& fileSystem, platform::DirectoryMaker& directories, settings::Settings& settings,
               AlertBox& alertBox, MessageCapture& capture);

}  // namespace capture

#endif  // CAPTURE_CAPTURE_PROGRAM_H_
