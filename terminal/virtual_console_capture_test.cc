#include "terminal/virtual_console_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/memory_whole_file_reader.h"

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

TEST(VirtualConsoleCaptureTest, ReadsBothDevicesOfItsConsole) {
  platform::MemoryWholeFileReader files;
  files.Put("/dev/vcsa3", kVcsa);
  files.Put("/dev/vcsu3", CodePoints({'A', 'B', 'C', 'D', 'E'}));
  ScreenImage image;
  ASSERT_TRUE(CaptureVirtualConsole(files, 3, image));
  EXPECT_EQ('E', image.cells[4].character);
  EXPECT_EQ((std::vector<std::string>{"/dev/vcsa3", "/dev/vcsu3"}), files.Reads());

  // A kernel without /dev/vcsuN, or a user outside the tty group, gets no picture.
  EXPECT_FALSE(CaptureVirtualConsole(files, 4, image));
  files.FailReading("/dev/vcsu3");
  EXPECT_FALSE(CaptureVirtualConsole(files, 3, image));
}

}  // namespace
}  // namespace terminal
