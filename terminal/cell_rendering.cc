#include "terminal/cell_rendering.h"

#include "terminal/sgr_rendition.h"

namespace terminal {

CellRendering RenderCell(const ScreenImage& captured, const std::vector<ScreenCell>& shown, std::size_t cell,
                         int column, DrawnPart drawn, TerminalGlyphs glyphs, LeftHalf leftHalf,
                         const text::OutputCharset& charset) {
  const bool ownRendition = drawn == DrawnPart::kWholeCells;
  const bool haveTerminalView = !captured.terminalCells.empty();
  const ScreenCell wanted = shown[cell];
  CellRendering rendering;
  rendering.drawColumn = column;
  rendering.rendition = SgrForAttribute(wanted.attribute);
  if (haveTerminalView && wanted.character == captured.cells[cell].character) {
    const TerminalCell& original = captured.terminalCells[cell];
    if (ownRendition && wanted.attribute == captured.cells[cell].attribute) rendering.rendition = original.rendition;
    if (glyphs == TerminalGlyphs::kTakenBack) {
      rendering.glyph = original.glyph;
      rendering.terminalGlyph = true;
    }
  }
  if (!rendering.terminalGlyph) rendering.glyph = std::string(charset.OutsideForm(wanted.character));
  if (!rendering.glyph.empty()) return rendering;

  // The right half of a double-width character: it went out with the left half just drawn. Alone,
  // the whole character is drawn again from its left half, which the terminal blanked when something
  // was drawn over this half; or a blank, when the left half shows something else now.
  if (leftHalf == LeftHalf::kJustDrawnWhole) return rendering;
  const std::size_t left = cell - 1;
  if (column > 0 && shown[left].character == captured.cells[left].character &&
      !captured.terminalCells[left].glyph.empty()) {
    rendering.drawColumn = column - 1;
    rendering.glyph = captured.terminalCells[left].glyph;
    rendering.rendition = ownRendition && shown[left].attribute == captured.cells[left].attribute
                              ? captured.terminalCells[left].rendition
                              : SgrForAttribute(shown[left].attribute);
    return rendering;
  }
  rendering.glyph = " ";
  rendering.terminalGlyph = false;
  return rendering;
}

LeftHalf LeftHalfAfter(const ScreenImage& captured, std::size_t cell, int column, const CellRendering& rendering) {
  const bool leftHalfWhole = rendering.terminalGlyph && rendering.drawColumn == column &&
                             column + 1 < captured.columns && captured.terminalCells[cell + 1].glyph.empty();
  return leftHalfWhole ? LeftHalf::kJustDrawnWhole : LeftHalf::kNotJustDrawn;
}

}  // namespace terminal
