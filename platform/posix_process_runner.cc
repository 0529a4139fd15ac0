#include "platform/posix_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/retry_interrupted.h"

namespace platform {

ProgramRun PosixProcessRunner::Run(const std::vector<std::string>& arguments, int waitMs, std::string& output) {
  output.clear();
  if (arguments.empty()) return ProgramRun::kNotStarted;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return ProgramRun::kNotStarted;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return ProgramRun::kNotStarted;
  }
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
      dup2(nothing, STDIN_FILENO);
      dup2(nothing, STDERR_FILENO);
    }
    dup2(pipeEnds[1], STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  const auto msLeft = [&deadline] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  };
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    // A program that writes without end times out too.
    if (msLeft() <= 0) {
      timedOut = true;
      break;
    }
    pollfd ready{pipeEnds[0], POLLIN, 0};
    // An interrupted wait goes on for what is left of the time, not for all of it again.
    const int polled = RetryInterrupted([&] { return poll(&ready, 1, msLeft()); });
    if (polled <= 0) {
      timedOut = polled == 0;
      break;
    }
    const ssize_t moved = RetryInterrupted([&] { return read(pipeEnds[0], buffer, sizeof buffer); });
    if (moved <= 0) break;
    output.append(buffer, static_cast<std::size_t>(moved));
  }
  close(pipeEnds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  const pid_t waited = RetryInterrupted([&] { return waitpid(child, &status, 0); });
  if (timedOut) return ProgramRun::kTimedOut;
  // Where SIGCHLD is ignored (a parent may start us so), the child is reaped unseen and waitpid
  // fails once it has ended: its exit code is lost, and the output it wrote is all there is.
  if (waited < 0) return ProgramRun::kSucceeded;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ProgramRun::kSucceeded : ProgramRun::kFailed;
}

}  // namespace platform
