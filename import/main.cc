// loadmsg: imports an export of messages into MSG.DBF and MSG.DBT beside the program.

#include <cstdio>
#include <string>
#include <vector>

#include "import/import_run.h"
#include "platform/posix_file_system.h"
#include "platform/program_path.h"
#include "platform/stdout_console.h"
#include "platform/system_clock.h"

int main(int argc, char** argv) {
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  platform::PosixFileSystem fileSystem;
  platform::SystemClock clock;
  platform::StdoutConsole console;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const import::ExitCode code =
      import::RunImport(arguments, platform::FindProgramPath(argv[0]), fileSystem, clock, console);
  std::fflush(stdout);
  return static_cast<int>(code);
}
