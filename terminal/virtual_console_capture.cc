/*
 * Joins the two devices of a virtual console into one screen image. The attribute dump gives the
 * size and the colours, the Unicode dump replaces every character, and each cell ends up in two
 * forms: CP437 in cells, and UTF-8 with its colour sequence in terminalCells. The caller's image
 * is replaced only once all of this has succeeded.
 */
#include "terminal/virtual_console_capture.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "terminal/sgr_rendition.h"
#include "terminal/vcsa_snapshot.h"
#include "text/cp437.h"

namespace terminal {
namespace {

constexpr int kVcsuCellBytes = 4;  // a code point in the machine's byte order
constexpr long kLargestDeviceBytes = 1L << 20;

}  // namespace

bool ParseVirtualConsole(std::string_view vcsaBytes, std::string_view vcsuBytes, ScreenImage& image) {
  ScreenImage console;
  if (!ParseVcsaSnapshot(vcsaBytes, console)) return false;
  const std::size_t cellCount = console.cells.size();
  // 2000 cells need 8000 bytes here; bytes beyond that are ignored.
  if (vcsuBytes.size() < cellCount * kVcsuCellBytes) return false;
  console.terminalCells.resize(cellCount);
  for (std::size_t index = 0; index < cellCount; ++index) {
    std::uint32_t codePoint;
    // Copied, because the bytes of a string view need not be aligned for a 32-bit read.
    std::memcpy(&codePoint, vcsuBytes.data() + index * kVcsuCellBytes, sizeof codePoint);
    if (codePoint == 0) codePoint = ' ';
    // Nothing that would steer the terminal may go back to it.
    const bool isControl = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
    // Surrogates and values above 0x10FFFF have no valid UTF-8 form.
    if (isControl || (codePoint >= 0xD800 && codePoint < 0xE000) || codePoint > 0x10FFFF) codePoint = '?';
    const int cp437 = text::UnicodeToCp437(codePoint);
    ScreenCell& cell = console.cells[index];
    cell.character = static_cast<unsigned char>(cp437 < 0 ? '?' : cp437);
    // The character itself goes back on the screen; the attribute is the console's own.
    text::AppendUtf8(console.terminalCells[index].glyph, static_cast<char32_t>(codePoint));
    console.terminalCells[index].rendition = SgrForAttribute(cell.attribute);
  }
  image = std::move(console);
  return true;
}

bool CaptureVirtualConsole(platform::WholeFileReader& files, int number, ScreenImage& image) {
  std::string attributes;
  std::string characters;
  const std::string suffix = std::to_string(number);
  // The first failure ends the chain, so the second device is not read when the first cannot be.
  return files.ReadWholeFile("/dev/vcsa" + suffix, kLargestDeviceBytes, attributes) == platform::WholeFileRead::kRead &&
         files.ReadWholeFile("/dev/vcsu" + suffix, kLargestDeviceBytes, characters) == platform::WholeFileRead::kRead &&
         ParseVirtualConsole(attributes, characters, image);
}

}  // namespace terminal
