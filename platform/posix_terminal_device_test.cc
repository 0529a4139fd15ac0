/*
 * Drives PosixTerminalDevice over pseudo-terminals: the device gets the terminal end, while the
 * test types keys, reads output and checks modes through the pair. The tests follow the mode and
 * the restore bytes through both ways of ending, a signal and the destructor, then cover key
 * reading, a lost terminal, the reported facts and devices without a terminal. The device keeps
 * its restore state in globals, so a test has one open terminal device at a time, and the signal
 * test puts its device in a child process.
 */
#include "platform/posix_terminal_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "testing/pseudo_terminal_pair.h"

namespace platform {
namespace {

using terminal::PseudoTerminalPair;

constexpr char kHideCursor[] = "\x1B[?25l";
constexpr char kShowCursor[] = "\x1B[?25h";

TEST(PosixTerminalDeviceTest, SignalsPutModeAndRestoreBytesBackAndStillEndTheProgram) {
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
      // The fork copied pty, so taking the terminal here leaves the parent's pair as it was for
      // the checks below.
      PosixTerminalDevice device(pty.TakeTerminal());
      const bool raw = device.EnterRawMode();
      device.SetRestoreBytes(kShowCursor);
      (void)device.Write(kHideCursor);
      (void)!write(ready[1], raw ? "r" : "-", 1);
      // The child never leaves this scope, so the destructor does not run and only the signal
      // handler can put the terminal back.
      for (;;) pause();
    }
    // With its own write end closed, the parent reads an end of file if the child dies early,
    // instead of waiting forever.
    close(ready[1]);
    char state = 0;
    // The byte comes after raw mode, restore bytes and the first output are in place. A signal
    // sent sooner could end the child before its handlers are installed.
    ASSERT_EQ(1, read(ready[0], &state, 1));
    close(ready[0]);
    EXPECT_EQ('r', state);
    kill(child, signalNumber);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The handler raises the signal again under its default action, so the parent sees a death by
    // that signal and not an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(signalNumber, WTERMSIG(status));
    EXPECT_EQ(modesBefore, pty.LocalModes());
    EXPECT_EQ(std::string(kHideCursor) + kShowCursor, pty.Output());
  }
}

TEST(PosixTerminalDeviceTest, ClosingPutsModeAndRestoreBytesBack) {
  PseudoTerminalPair pty;
  ASSERT_TRUE(pty.IsOpen());
  const tcflag_t modesBefore = pty.LocalModes();
  {
    PosixTerminalDevice device(pty.TakeTerminal());
    ASSERT_TRUE(device.EnterRawMode());
    EXPECT_FALSE(device.EnterRawMode());  // raw already
    device.SetRestoreBytes("dropped");
    // This replaces the earlier bytes as a whole, and what is past kLargestRestoreBytes is cut
    // off.
    device.SetRestoreBytes(std::string(40, 'r'));  // more than it keeps
    (void)device.Write(kHideCursor);
    EXPECT_EQ(0u, pty.LocalModes() & (ICANON | ECHO | ISIG | IEXTEN));
  }
  EXPECT_EQ(modesBefore, pty.LocalModes());
  // The restore bytes follow the cursor sequence because they are written only when the device is
  // destroyed, once raw mode has been left.
  EXPECT_EQ(kHideCursor + std::string(kLargestRestoreBytes, 'r'), pty.Output());

  PseudoTerminalPair cleared;
  ASSERT_TRUE(cleared.IsOpen());
  {
    PosixTerminalDevice device(cleared.TakeTerminal());
    device.SetRestoreBytes(kShowCursor);
    device.SetRestoreBytes("");  // nothing left to undo
  }
  EXPECT_EQ("", cleared.Output());
}

TEST(PosixTerminalDeviceTest, RawModeGivesEveryKeyUnechoedAndDropsWhatWasTypedBefore) {
  const struct {
    const char* keys;
    const char* why;
  } cases[] = {
      {"\x03", "Ctrl-C is a key, not an interrupt"},
      {"\x1B[A", "an arrow key's bytes come together"},
      {"\x13", "Ctrl-S is a key, not a stop"},
      {"\x1A", "Ctrl-Z is a key, not a suspension"},
      {"\x16", "Ctrl-V is a key, not the next key's escape"},
      {"q", "an ordinary key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PseudoTerminalPair pty;
    ASSERT_TRUE(pty.IsOpen());
    const tcflag_t modesBefore = pty.LocalModes();
    PosixTerminalDevice device(pty.TakeTerminal());
    pty.Type("typed before the wait\n");
    ASSERT_TRUE(pty.WaitForTypedKeys());
    // EnterRawMode sets the mode with TCSAFLUSH, which discards unread input. The wait above makes
    // sure the line has arrived by then; otherwise it could come in later as keys.
    ASSERT_TRUE(device.EnterRawMode());
    (void)pty.Output();  // the echo of what was typed before the wait
    char buffer[64];
    EXPECT_EQ(0, device.Read(buffer, sizeof buffer, 0));  // dropped
    pty.Type(c.keys);
    const std::string keys = c.keys;
    // Taking one byte first shows that the remainder stays readable: of the arrow key's three
    // bytes, 0x1B comes here and "[A" in the loop below.
    ASSERT_EQ(1, device.Read(buffer, 1, 5000));
    EXPECT_EQ(keys[0], buffer[0]);
    std::string rest;
    // Read gives 0 after 200 ms without a key, which ends the loop; for the one-byte keys that
    // happens on the first pass.
    for (long moved; (moved = device.Read(buffer, sizeof buffer, 200)) > 0;) {
      rest.append(buffer, static_cast<std::size_t>(moved));
    }
    EXPECT_EQ(keys.substr(1), rest);
    device.LeaveRawMode();
    EXPECT_EQ(modesBefore, pty.LocalModes());
    EXPECT_EQ("", pty.Output());  // no key was echoed
  }
}

TEST(PosixTerminalDeviceTest, GivesNoKeyWhenTheTerminalGoesAway) {
  PseudoTerminalPair pty;
  ASSERT_TRUE(pty.IsOpen());
  PosixTerminalDevice device(pty.TakeTerminal());
  ASSERT_TRUE(device.EnterRawMode());
  pty.CloseUserSide();
  char key = 0;
  // With a wait, Read polls first; with -1 it goes straight to read. Both must give -1, since 0
  // would mean only that no key has come yet.
  EXPECT_EQ(-1, device.Read(&key, 1, 1000));
  EXPECT_EQ(-1, device.Read(&key, 1, -1));
}

TEST(PosixTerminalDeviceTest, TellsItsFacts) {
  PseudoTerminalPair pty;
  ASSERT_TRUE(pty.IsOpen());
  struct winsize size {};
  size.ws_col = 132;
  size.ws_row = 43;
  ASSERT_EQ(0, ioctl(pty.Terminal(), TIOCSWINSZ, &size));
  struct termios mode {};
  ASSERT_EQ(0, tcgetattr(pty.Terminal(), &mode));
  mode.c_iflag |= IUTF8;
  ASSERT_EQ(0, tcsetattr(pty.Terminal(), TCSANOW, &mode));
  PosixTerminalDevice device(pty.TakeTerminal());
  TerminalFacts facts = device.Facts();
  EXPECT_EQ(132, facts.columns);
  EXPECT_EQ(43, facts.rows);
  EXPECT_TRUE(facts.decodesUtf8);
  EXPECT_EQ(0, facts.virtualConsole);  // a pseudo-terminal is no virtual console
  EXPECT_FALSE(facts.hasConsoleSpeaker);
  EXPECT_FALSE(device.PlayConsoleTone(440, 1));

  // One zero dimension makes Facts ignore the size as a whole, so rows come back as 0 although
  // ws_row is still 43.
  size.ws_col = 0;  // a terminal that was never given a size
  ASSERT_EQ(0, ioctl(pty.Terminal(), TIOCSWINSZ, &size));
  mode.c_iflag &= static_cast<tcflag_t>(~IUTF8);
  ASSERT_EQ(0, tcsetattr(pty.Terminal(), TCSANOW, &mode));
  facts = device.Facts();
  EXPECT_EQ(0, facts.columns);
  EXPECT_EQ(0, facts.rows);
  EXPECT_FALSE(facts.decodesUtf8);
}

TEST(PosixTerminalDeviceTest, WithoutATerminalNothingHappens) {
  int ends[2];
  // Nonblocking ends keep the last read from hanging: if the device had left the write end open,
  // it would give -1 instead of 0.
  ASSERT_EQ(0, pipe2(ends, O_NONBLOCK));
  {
    // A device made with -1 returns before it claims the shared restore state, so it can exist
    // beside the pipe's device.
    PosixTerminalDevice none(-1);
    PosixTerminalDevice pipeDevice(ends[1]);  // a pipe is no terminal: its bytes go out, but it has no mode
    for (PosixTerminalDevice* device : {&none, &pipeDevice}) {
      SCOPED_TRACE(device == &none ? "no device" : "a pipe");
      EXPECT_FALSE(device->EnterRawMode());
      EXPECT_FALSE(device->PlayConsoleTone(440, 1));
      const TerminalFacts facts = device->Facts();
      EXPECT_EQ(0, facts.columns);
      EXPECT_FALSE(facts.decodesUtf8);
      EXPECT_EQ(0, facts.virtualConsole);
      EXPECT_FALSE(facts.hasConsoleSpeaker);
    }
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.Write("x"));
    char key = 0;
    EXPECT_EQ(-1, none.Read(&key, 1, -1));
    EXPECT_TRUE(pipeDevice.Write("x"));
  }
  char buffer[4];
  EXPECT_EQ(1, read(ends[0], buffer, sizeof buffer));
  EXPECT_EQ(0, read(ends[0], buffer, sizeof buffer));  // the end of the pipe: closed with its device
  close(ends[0]);
}

}  // namespace
}  // namespace platform
