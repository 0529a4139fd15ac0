#include "terminal/tty_keyboard.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <future>

#include "testing/pseudo_terminal_pair.h"

namespace terminal {
namespace {

int PendingInput(int descriptor) {
  int count = -1;
  (void)ioctl(descriptor, FIONREAD, &count);
  return count;
}

TEST(TtyKeyboardTest, ReadsOneKeyRawAndLeavesNothingBehind) {
  const struct {
    const char* keys;
    int key;
    const char* why;
  } cases[] = {
      {"\x03", 0x03, "Ctrl-C is a key, not an interrupt"},
      {"\x1B[A", 0x1B, "the rest of an arrow key is dropped"},
      {"\x13", 0x13, "Ctrl-S is a key, not a stop"},
      {"q", 'q', "an ordinary key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PseudoTerminalPair pty;
    ASSERT_TRUE(pty.IsOpen());
    const tcflag_t modesBefore = pty.LocalModes();
    TtyDevice device(pty.TakeTerminal(), text::OutputCharset::Utf8());
    TtyKeyboard keyboard(device);
    pty.Type("typed before the wait\n");
    ASSERT_TRUE(pty.WaitForTypedKeys());
    auto key = std::async(std::launch::async, [&keyboard] { return keyboard.ReadKey(); });
    ASSERT_TRUE(pty.WaitForRawMode());
    (void)pty.Output();  // the echo of what was typed before the wait
    pty.Type(c.keys);
    if (key.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      pty.CloseUserSide();  // ends the wait, so that the failure is reported instead of hanging
      ADD_FAILURE() << "the key did not end the wait";
    }
    EXPECT_EQ(c.key, key.get());
    EXPECT_EQ(modesBefore, pty.LocalModes());
    EXPECT_EQ(0, PendingInput(pty.Terminal()));
    EXPECT_EQ("", pty.Output());  // the key was not echoed
  }
}

TEST(TtyKeyboardTest, GivesNoKeyWhenTheTerminalGoesAway) {
  PseudoTerminalPair pty;
  ASSERT_TRUE(pty.IsOpen());
  TtyDevice device(pty.TakeTerminal(), text::OutputCharset::Utf8());
  TtyKeyboard keyboard(device);
  auto key = std::async(std::launch::async, [&keyboard] { return keyboard.ReadKey(); });
  ASSERT_TRUE(pty.WaitForRawMode());
  pty.CloseUserSide();
  EXPECT_EQ(-1, key.get());
}

TEST(TtyKeyboardTest, GivesNoKeyWithoutATerminal) {
  TtyDevice none(-1, text::OutputCharset::Utf8());
  EXPECT_EQ(-1, TtyKeyboard(none).ReadKey());
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  TtyDevice pipeDevice(ends[0], text::OutputCharset::Utf8());  // a pipe is no terminal: nothing to wait for
  EXPECT_EQ(-1, TtyKeyboard(pipeDevice).ReadKey());
  close(ends[1]);
}

}  // namespace
}  // namespace terminal
