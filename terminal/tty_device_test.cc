/*
 * Runs a TtyDevice on a pseudo terminal and checks the local modes and output bytes through the
 * pair. The signal test forks, because the restoring handler ends the whole process; the scope
 * test relies on the destructor instead.
 */
#include "terminal/tty_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/pseudo_terminal_pair.h"

namespace terminal {
namespace {

TEST(TtyDeviceTest, SignalsPutModeAndCursorBackAndStillEndTheProgram) {
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    PseudoTerminalPair pty;
    ASSERT_TRUE(pty.IsOpen());
    const tcflag_t modesBefore = pty.LocalModes();
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TtyDevice device(pty.TakeTerminal(), text::OutputCharset::Utf8());
      const bool raw = device.EnterRawMode();
      device.HideCursor();
      (void)!write(ready[1], raw ? "r" : "-", 1);
      // The child never leaves this scope, so the destructor cannot run and only the signal
      // handler can restore anything.
      for (;;) pause();
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking.
    close(ready[1]);
    char state = 0;
    // The byte comes after HideCursor, so the signal cannot arrive before there is a mode and a
    // cursor to restore.
    ASSERT_EQ(1, read(ready[0], &state, 1));
    close(ready[0]);
    EXPECT_EQ('r', state);
    kill(child, signalNumber);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The handler raises the signal again under its default action, so the status shows a signal
    // death, not an exit.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(signalNumber, WTERMSIG(status));
    EXPECT_EQ(modesBefore, pty.LocalModes());
    EXPECT_EQ("\x1B[?25l\x1B[?25h", pty.Output());
  }
}

TEST(TtyDeviceTest, EndingPutsModeAndCursorBack) {
  PseudoTerminalPair pty;
  ASSERT_TRUE(pty.IsOpen());
  const tcflag_t modesBefore = pty.LocalModes();
  {
    TtyDevice device(pty.TakeTerminal(), text::OutputCharset::Utf8());
    ASSERT_TRUE(device.EnterRawMode());
    device.HideCursor();
    EXPECT_EQ(0u, pty.LocalModes() & (ICANON | ECHO | ISIG | IEXTEN));
  }
  EXPECT_EQ(modesBefore, pty.LocalModes());
  EXPECT_EQ("\x1B[?25l\x1B[?25h", pty.Output());
}

TEST(TtyDeviceTest, TellsTheWindowSize) {
  PseudoTerminalPair pty;
  ASSERT_TRUE(pty.IsOpen());
  struct winsize size {};
  size.ws_col = 132;
  size.ws_row = 43;
  ASSERT_EQ(0, ioctl(pty.Terminal(), TIOCSWINSZ, &size));
  TtyDevice device(pty.TakeTerminal(), text::OutputCharset::Utf8());
  int columns = 0, rows = 0;
  ASSERT_TRUE(device.WindowSize(columns, rows));
  // Unequal sizes, 132 and 43, would expose swapped columns and rows.
  EXPECT_EQ(132, columns);
  EXPECT_EQ(43, rows);
}

}  // namespace
}  // namespace terminal
