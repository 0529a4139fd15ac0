/*
 * Checks the width against a pseudo-terminal whose size the test sets itself, then against a pipe
 * and an invalid descriptor.
 */
#include "platform/terminal_columns.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "testing/pseudo_terminal_pair.h"

namespace platform {
namespace {

TEST(TerminalColumnsTest, ATerminalTellsItsWidthAndAPipeNone) {
  terminal::PseudoTerminalPair pair;
  ASSERT_TRUE(pair.IsOpen());
  struct winsize size {};
  size.ws_row = 50;
  size.ws_col = 132;
  // 132 differs from the common 80, so a fixed default could not pass.
  ASSERT_EQ(0, ioctl(pair.Terminal(), TIOCSWINSZ, &size));
  EXPECT_EQ(132, TerminalColumns(pair.Terminal()));
  size.ws_col = 0;  // a terminal that was never given a size
  ASSERT_EQ(0, ioctl(pair.Terminal(), TIOCSWINSZ, &size));
  EXPECT_EQ(0, TerminalColumns(pair.Terminal()));

  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  // The write end, as when output is piped to another program.
  EXPECT_EQ(0, TerminalColumns(ends[1]));
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(0, TerminalColumns(-1));
}

}  // namespace
}  // namespace platform
