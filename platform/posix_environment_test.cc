/*
 * Checks that a variable set to an empty value is told from one that is not set, by changing the
 * test process's own environment and reading it back.
 */
#include "platform/posix_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace platform {
namespace {

TEST(PosixEnvironmentTest, TellsUnsetFromEmpty) {
  ASSERT_EQ(0, setenv("POSIX_ENVIRONMENT_TEST_SET", "a=b c", 1));
  ASSERT_EQ(0, setenv("POSIX_ENVIRONMENT_TEST_EMPTY", "", 1));
  // The process may have inherited this name, so it is removed first.
  ASSERT_EQ(0, unsetenv("POSIX_ENVIRONMENT_TEST_UNSET"));
  const PosixEnvironment environment;
  EXPECT_EQ(std::optional<std::string>("a=b c"), environment.Variable("POSIX_ENVIRONMENT_TEST_SET"));
  EXPECT_EQ(std::optional<std::string>(""), environment.Variable("POSIX_ENVIRONMENT_TEST_EMPTY"));
  EXPECT_EQ(std::nullopt, environment.Variable("POSIX_ENVIRONMENT_TEST_UNSET"));
  (void)unsetenv("POSIX_ENVIRONMENT_TEST_SET");  // only this test reads them
  (void)unsetenv("POSIX_ENVIRONMENT_TEST_EMPTY");
}

}  // namespace
}  // namespace platform
