#ifndef PLATFORM_POSIX_PROCESS_RUNNER_H_
#define PLATFORM_POSIX_PROCESS_RUNNER_H_

#include "platform/process_runner.h"

namespace platform {

// Runs programs with fork and execvp, reading their standard output through a pipe.
class PosixProcessRunner : public ProcessRunner {
 public:
  ProgramRun Run(const std::vector<std::string>& arguments, int waitMs, std::string& output) override;
};

}  // namespace platform

#endif  // PLATFORM_POSIX_PROCESS_RUNNER_H_
