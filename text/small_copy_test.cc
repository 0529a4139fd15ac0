#include "text/small_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

// Every count that takes each kind of move, and those at their edges: the bytes copied and not one
// byte written past them.
TEST(SmallCopyTest, CopiesTheCountAndNothingPastIt) {
  std::string from(64, ' ');
  for (std::size_t at = 0; at < from.size(); ++at) from[at] = static_cast<char>('A' + at % 26);
  for (std::size_t count = 0; count <= 50; ++count) {
    SCOPED_TRACE(count);
    std::string to(64, '#');
    CopySmall(to.data(), from.data(), count);
    EXPECT_EQ(from.substr(0, count) + std::string(64 - count, '#'), to);
  }
}

}  // namespace
}  // namespace text
