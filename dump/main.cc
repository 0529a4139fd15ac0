// dumpmsg: reads and searches the messages of MSG.DBF and MSG.DBT in the program directory, and
// writes them out as an export that loadmsg reads.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dump/dump_run.h"
#include "platform/posix_file_system.h"
#include "platform/program_path.h"
#include "platform/stderr_console.h"
#include "platform/stdout_console.h"
#include "platform/terminal_columns.h"

int main(int argc, char** argv) {
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  platform::PosixFileSystem fileSystem;
  platform::StdoutConsole console;
  platform::StderrConsole errors;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // An installed program's data directory is not made: a reader has nothing to put there.
  const dump::DumpOutcome outcome =
      dump::RunDumpmsg(arguments, platform::FindProgramLocation(argv[0]).programPath, fileSystem, console, errors,
                       platform::TerminalColumns(STDOUT_FILENO));
  std::fflush(stdout);
  return static_cast<int>(outcome);  // each outcome's value is its exit code
}
