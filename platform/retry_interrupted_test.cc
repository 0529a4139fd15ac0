/*
 * Runs RetryInterrupted on a scripted call instead of a real system call, and checks the result,
 * the number of calls made and the errno left behind.
 */
#include "platform/retry_interrupted.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// A call that fails with the errno values given, one per call, and then succeeds with 7.
struct FailingCall {
  std::vector<int> failures;
  int calls = 0;
  int operator()() {
    if (calls < static_cast<int>(failures.size())) {
      // The count is also the index of the next failure: {EINTR, EIO} gives EINTR, then EIO, and
      // leaves calls at 2.
      errno = failures[static_cast<std::size_t>(calls++)];
      return -1;
    }
    ++calls;
    return 7;
  }
};

TEST(RetryInterruptedTest, RetriesOnlyInterruptions) {
  const struct {
    std::vector<int> failures;
    int result, calls, error;
    const char* why;
  } cases[] = {
      {{}, 7, 1, 0, "a call that succeeds at once"},
      {{EINTR, EINTR}, 7, 3, 0, "two interruptions, then the result"},
      {{EINTR, EIO}, -1, 2, EIO, "a real failure after an interruption ends the retries"},
      {{EAGAIN}, -1, 1, EAGAIN, "EAGAIN is the caller's to judge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FailingCall call{c.failures};
    errno = 0;
    // RetryInterrupted takes its callable by value; the lambda's reference keeps the count in this
    // `call`, not in a copy.
    EXPECT_EQ(c.result, RetryInterrupted([&call] { return call(); }));
    EXPECT_EQ(c.calls, call.calls);
    // After a success errno may still hold EINTR from an earlier attempt, so it is compared only
    // for failures.
    if (c.result < 0) {
      EXPECT_EQ(c.error, errno);
    }
  }
}

}  // namespace
}  // namespace platform
