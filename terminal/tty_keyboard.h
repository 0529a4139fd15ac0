#ifndef TERMINAL_TTY_KEYBOARD_H_
#define TERMINAL_TTY_KEYBOARD_H_

#include "platform/terminal_device.h"
#include "terminal/keyboard.h"

namespace terminal {

// Keys from the user's terminal, read raw: one key without echo, Ctrl-C being a key like any other.
// Keys typed before the wait are dropped, and so is the rest of a key that sends several bytes (an
// arrow key's escape sequence), so nothing stray reaches the program that runs next. The terminal's
// mode is the former one again when ReadKey returns.
class TtyKeyboard : public Keyboard {
 public:
  explicit TtyKeyboard(platform::TerminalDevice& tty) : device(tty) {}
  int ReadKey() override;

 private:
  platform::TerminalDevice& device;
};

}  // namespace terminal

#endif  // TERMINAL_TTY_KEYBOARD_H_
