#ifndef PLATFORM_PROCESS_RUNNER_H_
#define PLATFORM_PROCESS_RUNNER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Outcome of ProcessRunner::Run.
enum class [[nodiscard]] ProgramRun : std::int8_t{
    kSucceeded = 0,   // the program ran to its end and exited with 0, or ended unseen (SIGCHLD ignored)
    kFailed = 1,      // it exited with another code (127: it could not be run), or a signal ended it
    kTimedOut = 2,    // it had not ended in time, and was killed
    kNotStarted = 3,  // no process could be made for it
};

// Runs other programs, one at a time, and waits for them.
struct ProcessRunner {
  virtual ~ProcessRunner() = default;
  // Runs the program arguments[0], found on PATH, with the arguments that follow, without a shell;
  // its standard input and error are /dev/null. Waits at most `waitMs` for it to end. `output`
  // gets what it wrote on standard output, also when it failed.
  virtual ProgramRun Run(const std::vector<std::string>& arguments, int waitMs, std::string& output) = 0;
};

}  // namespace platform

#endif  // PLATFORM_PROCESS_RUNNER_H_
