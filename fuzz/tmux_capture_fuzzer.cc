// Parses arbitrary bytes as the output of tmux capture-pane, on panes of several sizes. The
// picture must have a cell for every column and row, and nothing it keeps to put back on the
// terminal may be a control character: tmux's output is another program's, and a cell put back
// goes to the user's terminal as it is. Any crash, sanitizer finding or broken invariant is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "platform/posix_character_width.h"
#include "terminal/tmux_capture.h"
#include "text/cp437.h"

namespace {

using fuzz_checks::Check;

// A glyph kept for a cell: empty, or UTF-8 of characters that are no C0, DEL or C1 control.
bool IsPrintableUtf8(const std::string& glyph) {
  for (std::size_t at = 0; at < glyph.size();) {
    const std::size_t start = at;
    const char32_t codePoint = text::DecodeUtf8(glyph, at);
    const bool malformed = codePoint == 0xFFFD && at == start + 1 && static_cast<unsigned char>(glyph[start]) >= 0x80;
    if (malformed || codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::PosixCharacterWidth width;  // the C library's tables, as snapmsg counts
  const std::string_view output(reinterpret_cast<const char*>(data), size);
  for (const auto& [columns, rows] : {std::pair<int, int>{80, 25}, {7, 3}, {1, 1}}) {
    const terminal::ScreenImage image = terminal::ParseTmuxCapture(output, columns, rows, width);
    Check(image.columns == columns && image.rows == rows, "the picture has the pane's size");
    const auto cells = static_cast<std::size_t>(columns * rows);
    Check(image.cells.size() == cells && image.terminalCells.size() == cells, "a cell for every column and row");
    for (const terminal::TerminalCell& cell : image.terminalCells) {
      Check(IsPrintableUtf8(cell.glyph), "no cell keeps a control character or broken UTF-8 to put back");
      Check(cell.rendition.find_first_of("\x07\x0A\x0D") == std::string::npos, "a rendition is SGR and no more");
    }
  }
  return 0;
}
