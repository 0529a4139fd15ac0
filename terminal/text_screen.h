#ifndef TERMINAL_TEXT_SCREEN_H_
#define TERMINAL_TEXT_SCREEN_H_

#include <string_view>

namespace terminal {

// One cell of a PC text screen: a CP437 character and a PC text attribute (bits 0-3 foreground,
// bit 3 bright; bits 4-6 background; bit 7 blink).
struct ScreenCell {
  unsigned char character = ' ';
  unsigned char attribute = 0x07;  // light grey on black
};

inline bool operator==(ScreenCell a, ScreenCell b) { return a.character == b.character && a.attribute == b.attribute; }
inline bool operator!=(ScreenCell a, ScreenCell b) { return !(a == b); }

enum class CursorShape { kHidden, kNormal };

// The text screen the user sees, as columns x rows cells with (0, 0) at the top left. Reading
// gives what the screen shows now, drawn cells included.
struct TextScreen {
  virtual ~TextScreen() = default;
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // The cell at (column, row); a cell outside the screen reads as character 0, attribute 0.
  virtual ScreenCell CellAt(int column, int row) const = 0;
  // Sets `count` cells of one row, from (column, row) rightwards. Cells that fall outside the
  // screen are dropped; nothing outside it is ever touched.
  virtual void DrawCells(int column, int row, const ScreenCell* cells, int count) = 0;
  // Gives `count` cells of one row, from (column, row) rightwards, the attribute alone: their
  // characters stay as they are shown. Cells outside the screen are dropped.
  virtual void SetAttributes(int column, int row, unsigned char attribute, int count) = 0;
  virtual void SetCursor(CursorShape shape) = 0;
};

}  // namespace terminal

#endif  // TERMINAL_TEXT_SCREEN_H_
