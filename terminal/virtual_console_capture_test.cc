#include "terminal/virtual_console_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/pseudo_terminal_pair.h"

namespace terminal {
namespace {

std::string CodePoints(const std::vector<std::uint32_t>& codePoints) {
  std::string bytes(codePoints.size() * 4, '\0');
  std::memcpy(&bytes[0], codePoints.data(), bytes.size());
  return bytes;
}

// One row of five cells. The character bytes of vcsa are font positions, which must not be used.
const std::string kVcsa = std::string("\x01\x05\x00\x00", 4) + "\x01\x1E\x02\x07\x03\x4F\x04\x07\x05\x07";

TEST(VirtualConsoleCaptureTest, CharactersFromVcsuAttributesFromVcsa) {
  ScreenImage image;
  ASSERT_TRUE(ParseVirtualConsole(kVcsa, CodePoints({'A', 0xF1, 0x142, 0, 0x1B}), image));
  ASSERT_EQ(5u, image.cells.size());
  const unsigned char characters[] = {'A', 0xA4, '?', ' ', '?'};  // ñ; ł has none; a zero; ESC
  const unsigned char attributes[] = {0x1E, 0x07, 0x4F, 0x07, 0x07};
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(characters[index], image.cells[static_cast<std::size_t>(index)].character);
    EXPECT_EQ(attributes[index], image.cells[static_cast<std::size_t>(index)].attribute);
  }
  ASSERT_EQ(5u, image.terminalCells.size());
  EXPECT_EQ("\xC5\x82", image.terminalCells[2].glyph);  // ł itself goes back on the screen
  EXPECT_EQ("?", image.terminalCells[4].glyph);         // an escape never does
  EXPECT_EQ("\x1B[0;1;37;41m", image.terminalCells[2].rendition);
}

TEST(VirtualConsoleCaptureTest, RefusesTooFewCharacters) {
  ScreenImage image;
  EXPECT_FALSE(ParseVirtualConsole(kVcsa, CodePoints({'A', 'B', 'C', 'D'}), image));
  EXPECT_FALSE(ParseVirtualConsole(kVcsa.substr(0, 10), CodePoints({'A', 'B', 'C', 'D', 'E'}), image));
  EXPECT_TRUE(image.cells.empty());
}

TEST(VirtualConsoleCaptureTest, PseudoTerminalIsNoVirtualConsole) {
  PseudoTerminalPair pty;
  ASSERT_TRUE(pty.IsOpen());
  EXPECT_EQ(0, VirtualConsoleNumber(pty.Terminal()));
  EXPECT_EQ(0, VirtualConsoleNumber(-1));
}

}  // namespace
}  // namespace terminal
