#include "platform/tty_screen.h"

#include <utility>

#include "platform/sgr_rendition.h"

namespace platform {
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
  const bool haveTerminalView = !captured.terminalCells.empty();
  // The terminal's own glyphs go back where the terminal takes them: in a UTF-8 locale, or on a
  // terminal that decodes UTF-8 anyway. Its renditions are plain SGR and go back in any locale.
  const bool ownGlyphsFit = haveTerminalView && (device.Charset().IsUtf8() || captured.terminalDecodesUtf8);
  std::string out = kSaveCursor;
  std::string rendition;  // what the terminal is set to now, within this draw
  bool positioned = false;
  bool rightHalfDrawn = false;  // the previous cell was a double-width character drawn whole
  for (int index = 0; index < count; ++index) {
    const int at = column + index;
    if (at < 0 || at >= captured.columns) {
      positioned = false;
      continue;
    }
    const auto cell = static_cast<std::size_t>(row * captured.columns + at);
    const ScreenCell wanted = cells[index];
    shown[cell] = wanted;

    std::string glyph;
    std::string sequence = SgrForAttribute(wanted.attribute);
    bool exactGlyph = false;
    if (haveTerminalView && wanted.character == captured.cells[cell].character) {
      const TerminalCell& original = captured.terminalCells[cell];
      if (ownRendition && wanted.attribute == captured.cells[cell].attribute) sequence = original.rendition;
      if (ownGlyphsFit) {
        glyph = original.glyph;
        exactGlyph = true;
      }
    }
    if (!exactGlyph) glyph = std::string(device.Charset().OutsideForm(wanted.character));
    int drawAt = at;
    if (glyph.empty()) {
      // The right half of a double-width character: it went out with the left half just drawn. Alone,
      // the whole character is drawn again from its left half, which the terminal blanked when
      // something was drawn over this half; or a blank, when the left half shows something else now.
      if (rightHalfDrawn) {
        rightHalfDrawn = false;
        continue;
      }
      const std::size_t left = cell - 1;
      if (at > 0 && shown[left].character == captured.cells[left].character &&
          !captured.terminalCells[left].glyph.empty()) {
        drawAt = at - 1;
        glyph = captured.terminalCells[left].glyph;
        sequence = ownRendition && shown[left].attribute == captured.cells[left].attribute
                       ? captured.terminalCells[left].rendition
                       : SgrForAttribute(shown[left].attribute);
        positioned = false;
      } else {
        glyph = " ";
        exactGlyph = false;
      }
    }
    if (!positioned) out += MoveTo(drawAt, row);
    if (sequence != rendition) out += sequence;
    rendition = sequence;
    out += glyph;
    // The terminal's own characters may be wider than one cell, or counted otherwise than here:
    // the next cell is placed afresh.
    rightHalfDrawn =
        exactGlyph && drawAt == at && at + 1 < captured.columns && captured.terminalCells[cell + 1].glyph.empty();
    positioned = !exactGlyph;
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

}  // namespace platform
