// dumpmsg: reads and searches the messages of MSG.DBF and MSG.DBT in the program directory, and
// writes them out as an export that loadmsg reads.

#include <unistd.h>

#include <string>
#include <vector>

#include "dump/dump_run.h"
#include "platform/descriptor_console.h"
#include "platform/posix_file_system.h"
#include "platform/program_path.h"
#include "platform/stderr_console.h"
#include "platform/terminal_columns.h"

int main(int argc, char** argv) {
  platform::PosixFileSystem fileSystem;
  // The output is gathered into writes of 64 KiB, which need no second buffer.
  platform::DescriptorConsole console(STDOUT_FILENO);
  platform::StderrConsole errors;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // An installed program's data directory is not made: a reader has nothing to put there.
  const dump::DumpOutcome outcome =
      dump::RunDumpmsg(arguments, platform::FindProgramLocation(argv[0]).programPath, fileSystem, console, errors,
                       platform::TerminalColumns(STDOUT_FILENO));
  return static_cast<int>(outcome);  // each outcome's value is its exit code
}
