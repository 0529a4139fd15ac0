#include "terminal/tty_screen.h"

#include <utility>

#include "terminal/cell_rendering.h"
#include "terminal/sgr_rendition.h"

namespace terminal {
namespace {

constexpr char kSaveCursor[] =
    "\x1B"
    "7";  // position and rendition, to be put back after drawing
constexpr char kRestoreCursor[] =
    "\x1B"
    "8";

std::string MoveTo(int column, int row) {
  return "\x1B[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

TtyScreen::TtyScreen(ScreenImage image, TtyDevice& tty) : captured(std::move(image)), device(tty) {
  shown = captured.cells;
  // Only whole terminal views can be used; a source that gives none leaves the vector empty.
  if (captured.terminalCells.size() != captured.cells.size()) captured.terminalCells.clear();
}

ScreenCell TtyScreen::CellAt(int column, int row) const {
  if (column < 0 || column >= captured.columns || row < 0 || row >= captured.rows) return ScreenCell{0, 0};
  return shown[static_cast<std::size_t>(row * captured.columns + column)];
}

void TtyScreen::DrawCells(int column, int row, const ScreenCell* cells, int count) {
  Draw(column, row, cells, count, true);
}

void TtyScreen::SetAttributes(int column, int row, unsigned char attribute, int count) {
  std::vector<ScreenCell> cells;
  for (int index = 0; index < count; ++index) cells.push_back({CellAt(column + index, row).character, attribute});
  // A shadow over a cell whose attribute it already has must still show in the shadow's colours.
  Draw(column, row, cells.data(), count, false);
}

void TtyScreen::Draw(int column, int row, const ScreenCell* cells, int count, bool ownRendition) {
  if (row < 0 || row >= captured.rows) return;
  // The terminal's own glyphs go back where the terminal takes them: in a UTF-8 locale, or on a
  // terminal that decodes UTF-8 anyway. Its renditions are plain SGR and go back in any locale.
  const bool terminalGlyphsFit =
      !captured.terminalCells.empty() && (device.Charset().IsUtf8() || captured.terminalDecodesUtf8);
  std::string out = kSaveCursor;
  std::string rendition;  // what the terminal is set to now, within this draw
  bool positioned = false;
  bool leftHalfDrawn = false;
  for (int index = 0; index < count; ++index) {
    const int at = column + index;
    if (at < 0 || at >= captured.columns) {
      positioned = false;
      continue;
    }
    const auto cell = static_cast<std::size_t>(row * captured.columns + at);
    shown[cell] = cells[index];
    const CellRendering rendering =
        RenderCell(captured, shown, cell, at, ownRendition, terminalGlyphsFit, leftHalfDrawn, device.Charset());
    leftHalfDrawn = DrewLeftHalf(captured, cell, at, rendering);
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
  if (shape == CursorShape::kHidden) {
    device.HideCursor();
  } else {
    device.ShowCursor();
  }
}

}  // namespace terminal
