#include "terminal/tty_screen.h"

#include <utility>

#include "terminal/sgr_rendition.h"

namespace terminal {
namespace {

constexpr char kSaveCursor[] =
    "\x1B"
    "7";  // position and rendition, to be put back after drawing
constexpr char kRestoreCursor[] =
    "\x1B"
    "8";
constexpr char kHideCursor[] = "\x1B[?25l";
constexpr char kShowCursor[] = "\x1B[?25h";
static_assert(sizeof kShowCursor - 1 <= platform::kLargestRestoreBytes, "the device keeps the whole sequence");

std::string MoveTo(int column, int row) {
  return "\x1B[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

TtyScreen::TtyScreen(ScreenImage image, platform::TerminalDevice& tty, text::OutputCharset outputCharset)
    : captured(std::move(image)), device(tty), charset(std::move(outputCharset)) {
  shown = captured.cells;
  // Only whole terminal views can be used; a source that gives none leaves the vector empty.
  if (captured.terminalCells.size() != captured.cells.size()) captured.terminalCells.clear();
}

ScreenCell TtyScreen::CellAt(int column, int row) const {
  if (column < 0 || column >= captured.columns || row < 0 || row >= captured.rows) return ScreenCell{0, 0};
  return shown[static_cast<std::size_t>(row * captured.columns + column)];
}

void TtyScreen::DrawCells(int column, int row, const ScreenCell* cells, int count) {
  Draw(column, row, cells, count, DrawnPart::kWholeCells);
}

void TtyScreen::SetAttributes(int column, int row, unsigned char attribute, int count) {
  std::vector<ScreenCell> cells;
  for (int index = 0; index < count; ++index) cells.push_back({CellAt(column + index, row).character, attribute});
  // A shadow over a cell whose attribute it already has must still show in the shadow's colours.
  Draw(column, row, cells.data(), count, DrawnPart::kAttributesOnly);
}

void TtyScreen::Draw(int column, int row, const ScreenCell* cells, int count, DrawnPart drawn) {
  if (row < 0 || row >= captured.rows) return;
  // The terminal's own glyphs go back where the terminal takes them: in a UTF-8 locale, or on a
  // terminal that decodes UTF-8 anyway. Its renditions are plain SGR and go back in any locale.
  const TerminalGlyphs glyphs = !captured.terminalCells.empty() && (charset.IsUtf8() || captured.terminalDecodesUtf8)
                                    ? TerminalGlyphs::kTakenBack
                                    : TerminalGlyphs::kNotTakenBack;
  std::string out = kSaveCursor;
  std::string rendition;  // what the terminal is set to now, within this draw
  bool positioned = false;
  LeftHalf leftHalf = LeftHalf::kNotJustDrawn;
  for (int index = 0; index < count; ++index) {
    const int at = column + index;
    if (at < 0 || at >= captured.columns) {
      positioned = false;
      continue;
    }
    const auto cell = static_cast<std::size_t>(row * captured.columns + at);
    shown[cell] = cells[index];
    const CellRendering rendering = RenderCell(captured, shown, cell, at, drawn, glyphs, leftHalf, charset);
    leftHalf = LeftHalfAfter(captured, cell, at, rendering);
    if (rendering.glyph.empty()) continue;
    if (!positioned || rendering.drawColumn != at) out += MoveTo(rendering.drawColumn, row);
    if (rendering.rendition != rendition) out += rendering.rendition;
    rendition = rendering.rendition;
    out += rendering.glyph;
    // The terminal's own characters may be wider than one cell, or counted otherwise than here:
    // the next cell is placed afresh.
    positioned = !rendering.terminalGlyph;
  }
  out += kRestoreCursor;
  (void)device.Write(out);  // a terminal that is gone has nobody left to see the cells
}

void TtyScreen::SetCursor(CursorShape shape) {
  // A terminal that is gone shows no cursor either.
  if (shape == CursorShape::kHidden) {
    // Set first, so that a signal that comes between the two still finds the cursor to show.
    device.SetRestoreBytes(kShowCursor);
    (void)device.Write(kHideCursor);
  } else {
    (void)device.Write(kShowCursor);
    device.SetRestoreBytes("");
  }
}

}  // namespace terminal
