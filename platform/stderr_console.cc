#include "platform/stderr_console.h"

#include <unistd.h>

#include <cstdio>

#include "platform/locale_charset.h"
#include "platform/retry_interrupted.h"

namespace platform {

StderrConsole::StderrConsole() : charset(platform::LocaleCharset()) {}

void StderrConsole::Write(std::string_view bytes) {
  // What waits in standard output's buffer goes first: where both show on one terminal, a reason
  // comes after the line it explains.
  (void)std::fflush(stdout);  // an output that is gone has nobody left to read it
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t moved =
        RetryInterrupted([&] { return write(STDERR_FILENO, bytes.data() + done, bytes.size() - done); });
    if (moved <= 0) return;  // standard error is gone: there is nowhere else to tell
    done += static_cast<std::size_t>(moved);
  }
}

}  // namespace platform
