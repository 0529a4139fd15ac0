#ifndef TERMINAL_TTY_SCREEN_H_
#define TERMINAL_TTY_SCREEN_H_

#include <string>
#include <vector>

#include "terminal/screen_image.h"
#include "terminal/text_screen.h"
#include "terminal/tty_device.h"

namespace terminal {

// The user's screen as it was captured at start, drawn on through escape sequences on the
// terminal. Reading gives the captured cells with what has been drawn since. A drawn cell is
// shown with the CP437 character's form in the locale's character set (never a control) and its
// attribute as SGR. A cell drawn back to its captured character shows the terminal's own character
// where the terminal takes it (a UTF-8 locale, or a terminal that decodes UTF-8 anyway), and drawn
// back whole, the terminal's own rendition in every locale; a cell given an attribute alone keeps
// its character and shows the attribute. The cursor is left where the terminal had it. Without an
// open device nothing reaches the terminal.
class TtyScreen : public TextScreen {
 public:
  TtyScreen(ScreenImage image, TtyDevice& device);

  int Columns() const override { return captured.columns; }
  int Rows() const override { return captured.rows; }
  ScreenCell CellAt(int column, int row) const override;
  void DrawCells(int column, int row, const ScreenCell* cells, int count) override;
  void SetAttributes(int column, int row, unsigned char attribute, int count) override;
  void SetCursor(CursorShape shape) override;

 private:
  // Draws the cells; with `ownRendition`, a cell that is back to its captured character and
  // attribute gets the terminal's own rendition of it.
  void Draw(int column, int row, const ScreenCell* cells, int count, bool ownRendition);

  ScreenImage captured;
  std::vector<ScreenCell> shown;
  TtyDevice& device;
};

}  // namespace terminal

#endif  // TERMINAL_TTY_SCREEN_H_
