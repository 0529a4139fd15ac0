#ifndef TERMINAL_CELL_RENDERING_H_
#define TERMINAL_CELL_RENDERING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/screen_image.h"
#include "terminal/text_screen.h"
#include "text/output_charset.h"

namespace terminal {

// What goes to the terminal for one cell drawn on a captured screen.
struct CellRendering {
  std::string glyph;           // the character's bytes; empty when nothing is to be sent for the cell
  std::string rendition;       // an SGR sequence that sets its colours from any others
  int drawColumn = 0;          // where it is drawn: the cell's own column, or the one left of it
  bool terminalGlyph = false;  // the terminal's own character, whose width the program cannot know
};

// What a draw sets: whole cells, or their attributes alone, which keep the characters shown (a shadow).
enum class DrawnPart : std::int8_t { kWholeCells, kAttributesOnly };

// Whether the terminal takes its own glyphs back: in a UTF-8 locale, or a terminal that decodes UTF-8
// whatever the locale says.
enum class TerminalGlyphs : std::int8_t { kTakenBack, kNotTakenBack };

// What was drawn just before a cell, in the same draw: the left half of a double-width character,
// drawn whole, or anything else.
enum class LeftHalf : std::int8_t { kNotJustDrawn, kJustDrawnWhole };

// The rule by which a drawn cell shows, so that putting back what a box covered gives the screen
// exactly as it was:
// - a cell drawn back to its captured character shows the terminal's own glyph of it where the
//   terminal takes those back, else the character's form in `charset`;
// - drawn back whole to its captured character and attribute, it shows the terminal's own rendition
//   of it; else (another attribute, or an attribute alone) its attribute's SGR;
// - the right half of a double-width character (a captured cell without a glyph) sends nothing when
//   its left half was just drawn whole; alone, the whole character is drawn again from the left
//   half's column while the left half shows its captured character, or a blank.
// `shown` holds every cell as it shows now, the one drawn included; `captured` must have the
// terminal's view of each cell (or none), and `cell` is the index of (column, row).
CellRendering RenderCell(const ScreenImage& captured, const std::vector<ScreenCell>& shown, std::size_t cell,
                         int column, DrawnPart drawn, TerminalGlyphs glyphs, LeftHalf leftHalf,
                         const text::OutputCharset& charset);

// What the cell just drawn as `rendering` means for the next one: kJustDrawnWhole when it was the left
// half of a double-width character, drawn whole, whose right half then needs nothing sent.
LeftHalf LeftHalfAfter(const ScreenImage& captured, std::size_t cell, int column, const CellRendering& rendering);

}  // namespace terminal

#endif  // TERMINAL_CELL_RENDERING_H_
