#ifndef PLATFORM_RETRY_INTERRUPTED_H_
#define PLATFORM_RETRY_INTERRUPTED_H_

#include <errno.h>

namespace platform {

// Makes the system call that `call` makes again for as long as a signal interrupts it (it fails
// with EINTR), and gives its first other result. For calls that report a failure as a negative
// value with errno set; errno is then as the last call left it. Every retry of the backends goes
// through here.
template <typename Call>
auto RetryInterrupted(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

}  // namespace platform

#endif  // PLATFORM_RETRY_INTERRUPTED_H_
