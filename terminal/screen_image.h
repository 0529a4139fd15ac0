#ifndef TERMINAL_SCREEN_IMAGE_H_
#define TERMINAL_SCREEN_IMAGE_H_

#include <string>
#include <vector>

#include "terminal/text_screen.h"

namespace terminal {

// How the terminal itself showed one cell, kept so that the cell can be put back exactly even
// when CP437 has no form of its character or the PC attribute no form of its colours.
struct TerminalCell {
  std::string glyph;      // UTF-8; empty for the right half of a double-width character
  std::string rendition;  // an SGR sequence that sets the cell's rendition from any other
};

// A picture of the user's screen taken as the program starts: the PC view of every cell, row by
// row, and where the source knows it, the terminal's own view of the same cells.
struct ScreenImage {
  int columns = 0;
  int rows = 0;
  std::vector<ScreenCell> cells;            // columns x rows
  std::vector<TerminalCell> terminalCells;  // empty, or one per cell
  // The terminal decodes UTF-8 whatever the locale says (a tmux pane does), so that the glyphs of
  // terminalCells can go back to it as they are in any locale.
  bool terminalDecodesUtf8 = false;

  // A screen of blanks in light grey on black, for when nothing could be read.
  static ScreenImage Blank(int columns, int rows) {
    ScreenImage image;
    image.columns = columns;
    image.rows = rows;
    image.cells.assign(static_cast<std::size_t>(columns * rows), ScreenCell{});
    return image;
  }
};

}  // namespace terminal

#endif  // TERMINAL_SCREEN_IMAGE_H_
