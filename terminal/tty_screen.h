#ifndef TERMINAL_TTY_SCREEN_H_
#define TERMINAL_TTY_SCREEN_H_

#include <string>
#include <vector>

#include "platform/terminal_device.h"
#include "terminal/cell_rendering.h"
#include "terminal/screen_image.h"
#include "terminal/text_screen.h"
#include "text/output_charset.h"

namespace terminal {

// The user's screen as it was captured at start, drawn on through escape sequences on the
// terminal. Reading gives the captured cells with what has been drawn since. A drawn cell is
// shown with the CP437 character's form in the locale's character set (never a control) and its
// attribute as SGR. A cell drawn back to its captured character shows the terminal's own character
// where the terminal takes it (a UTF-8 locale, or a terminal that decodes UTF-8 anyway), and drawn
// back whole, the terminal's own rendition in every locale; a cell given an attribute alone keeps
// its character and shows the attribute. The cursor is left where the terminal had it, and a hidden
// cursor is shown again however the program ends. `charset` is that of the user's locale.
class TtyScreen : public TextScreen {
 public:
  TtyScreen(ScreenImage image, platform::TerminalDevice& device, text::OutputCharset charset);

  int Columns() const override { return captured.columns; }
  int Rows() const override { return captured.rows; }
  ScreenCell CellAt(int column, int row) const override;
  void DrawCells(int column, int row, const ScreenCell* cells, int count) override;
  void SetAttributes(int column, int row, unsigned char attribute, int count) override;
  void SetCursor(CursorShape shape) override;

 private:
  // Draws the cells; whole cells drawn back as they were captured get the terminal's own rendition.
  void Draw(int column, int row, const ScreenCell* cells, int count, DrawnPart drawn);

  ScreenImage captured;
  std::vector<ScreenCell> shown;
  platform::TerminalDevice& device;
  text::OutputCharset charset;
};

}  // namespace terminal

#endif  // TERMINAL_TTY_SCREEN_H_
