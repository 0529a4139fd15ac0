#ifndef TERMINAL_VIRTUAL_CONSOLE_CAPTURE_H_
#define TERMINAL_VIRTUAL_CONSOLE_CAPTURE_H_

#include <string_view>

#include "terminal/screen_image.h"

namespace terminal {

// The number of the Linux virtual console that the terminal `descriptor` is (1 for /dev/tty1),
// found with TIOCGDEV; 0 when it is none.
int VirtualConsoleNumber(int descriptor);

// A virtual console's cells from its two screen devices: the size and the attributes from
// /dev/vcsaN (whose character bytes are font positions and go unused), the characters from
// /dev/vcsuN, one 32-bit code point per cell, mapped to CP437 ('?' where it has none). False,
// leaving `image` alone, when either holds fewer cells than the size says.
bool ParseVirtualConsole(std::string_view vcsaBytes, std::string_view vcsuBytes, ScreenImage& image);

// Reads /dev/vcsaN and /dev/vcsuN of console `number`; reading them needs root or the tty group.
bool CaptureVirtualConsole(int number, ScreenImage& image);

}  // namespace terminal

#endif  // TERMINAL_VIRTUAL_CONSOLE_CAPTURE_H_
