#ifndef PLATFORM_TERMINAL_H_
#define PLATFORM_TERMINAL_H_

#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"

namespace platform {

// The user's terminal: the screen to draw on, the keyboard and the speaker. Everything it refers to
// must outlive it.
struct Terminal {
  TextScreen& screen;
  Keyboard& keyboard;
  Speaker& speaker;
};

}  // namespace platform

#endif  // PLATFORM_TERMINAL_H_
