#ifndef TERMINAL_TERMINAL_H_
#define TERMINAL_TERMINAL_H_

#include "terminal/keyboard.h"
#include "terminal/speaker.h"
#include "terminal/text_screen.h"

namespace terminal {

// The user's terminal: the screen to draw on, the keyboard and the speaker. Everything it refers to
// must outlive it.
struct Terminal {
  TextScreen& screen;
  Keyboard& keyboard;
  Speaker& speaker;
};

}  // namespace terminal

#endif  // TERMINAL_TERMINAL_H_
