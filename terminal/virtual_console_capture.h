#ifndef TERMINAL_VIRTUAL_CONSOLE_CAPTURE_H_
#define TERMINAL_VIRTUAL_CONSOLE_CAPTURE_H_

#include <string_view>

#include "platform/whole_file_reader.h"
#include "terminal/screen_image.h"

namespace terminal {

// A virtual console's cells from its two screen devices: the size and the attributes from
// /dev/vcsaN (whose character bytes are font positions and go unused), the characters from
// /dev/vcsuN, one 32-bit code point per cell, mapped to CP437 ('?' where it has none). False,
// leaving `image` alone, when either holds fewer cells than the size says.
bool ParseVirtualConsole(std::string_view vcsaBytes, std::string_view vcsuBytes, ScreenImage& image);

// Reads /dev/vcsaN and /dev/vcsuN of console `number` (1 for /dev/tty1), as ParseVirtualConsole
// takes them; reading them needs root or the tty group. False, leaving `image` alone, when either
// cannot be read.
bool CaptureVirtualConsole(platform::WholeFileReader& files, int number, ScreenImage& image);

}  // namespace terminal

#endif  // TERMINAL_VIRTUAL_CONSOLE_CAPTURE_H_
