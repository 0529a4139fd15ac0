// loadmsg: imports exports of messages into MSG.DBF and MSG.DBT in the program directory.

#include <unistd.h>

#include <string>
#include <vector>

#include "import/loadmsg_program.h"
#include "platform/descriptor_console.h"
#include "platform/posix_directory_maker.h"
#include "platform/posix_file_system.h"
#include "platform/program_path.h"
#include "platform/stderr_console.h"
#include "platform/system_clock.h"

int main(int argc, char** argv) {
  platform::PosixFileSystem fileSystem;
  platform::PosixDirectoryMaker directories;
  platform::SystemClock clock;
  // The lines are gathered into one write a batch of messages, which needs no second buffer.
  platform::DescriptorConsole console(STDOUT_FILENO);
  platform::StderrConsole errors;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const import::ImportOutcome outcome = import::RunLoadmsg(arguments, platform::FindProgramLocation(argv[0]),
                                                           fileSystem, directories, clock, console, errors);
  return static_cast<int>(outcome);  // the outcome's value is its exit code
}
