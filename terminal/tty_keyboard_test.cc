/*
 * Scripts the input of an in-memory terminal device and checks which key ReadKey returns, what
 * input is left and whether raw mode has ended. Keys are queued before the call, since ReadKey
 * blocks until it has a result.
 */
#include "terminal/tty_keyboard.h"

#include <gtest/gtest.h>

#include "testing/memory_terminal_device.h"

namespace terminal {
namespace {

TEST(TtyKeyboardTest, ReadsOneKeyRawAndLeavesNothingBehind) {
  const struct {
    const char* keys;
    const char* rest;  // what arrives a moment after them
    int key;
    const char* why;
  } cases[] = {
      {"\x03", "", 0x03, "Ctrl-C is a key like any other"},
      {"\x1B[A", "", 0x1B, "the rest of an arrow key is dropped"},
      {"\x1B", "[A", 0x1B, "also when it comes a moment after the key's first byte"},
      {"\xE2\x82", "\xAC", 0xE2, "and so is the rest of a character of several bytes"},
      {"q", "", 'q', "an ordinary key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    platform::MemoryTerminalDevice device;
    TtyKeyboard keyboard(device);
    device.Type("typed before the wait\n");
    device.TypeWhileWaiting(c.keys, c.rest);
    // ReadKey converts through unsigned char, so the byte 0xE2 comes back as 226 and cannot be
    // mistaken for the -1 that means no key.
    EXPECT_EQ(c.key, keyboard.ReadKey());
    EXPECT_EQ(1, device.RawModeEntries());
    EXPECT_FALSE(device.IsRaw());  // the former mode again
    EXPECT_EQ(0u, device.KeysLeft());
  }
}

TEST(TtyKeyboardTest, KeyTypedAfterAPauseIsTheNextKey) {
  platform::MemoryTerminalDevice device;
  TtyKeyboard keyboard(device);
  device.TypeWhileWaiting("\x1B", "OP");  // F1
  device.TypeWhileWaiting("y");
  EXPECT_EQ(0x1B, keyboard.ReadKey());
  // The quiet spell after "OP" ends the dropping loop, so "y" stays queued for the second call.
  EXPECT_EQ(1u, device.KeysLeft());
  EXPECT_EQ('y', keyboard.ReadKey());
}

TEST(TtyKeyboardTest, GivesNoKeyWithoutATerminalOrWhenItGoesAway) {
  platform::MemoryTerminalDevice pipe;
  pipe.MakeNoTerminal();  // nothing to wait for
  pipe.TypeWhileWaiting("q");
  // EnterRawMode fails here, and ReadKey returns before its first read.
  EXPECT_EQ(-1, TtyKeyboard(pipe).ReadKey());
  EXPECT_EQ(1u, pipe.KeysLeft());  // never read

  platform::MemoryTerminalDevice closing;  // no key comes before the terminal goes away
  // The read yields no byte, so nothing is dropped, but LeaveRawMode still runs before -1 is
  // returned.
  EXPECT_EQ(-1, TtyKeyboard(closing).ReadKey());
  EXPECT_FALSE(closing.IsRaw());
}

}  // namespace
}  // namespace terminal
