#ifndef CAPTURE_ALERT_BOX_H_
#define CAPTURE_ALERT_BOX_H_

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"
#include "terminal/terminal.h"
#include "terminal/text_screen.h"

namespace capture {

// Where the box for a message of `messageLength` characters lies on a screen of the given size.
// Columns and rows are inclusive, and may lie outside a screen too small for the box.
struct BoxGeometry {
  BoxGeometry(int messageLength, int columns, int rows);

  int left;         // the frame's left border
  int top;          // its top border
  int right;        // its right border: left + message length + 3
  int bottom;       // its bottom border: top + 2
  int saveRight;    // the last column of the shadow, and of the cells put back
  int saveBottom;   // the shadow's row below the frame
  int titleColumn;  // where the title starts in the top border
};

// Draws the frame in `frameColour` with a blank interior in `interiorColour`, and the shadow in
// `shadowColour`: the attributes alone of the two columns right of rows top + 1 to bottom, and of
// row bottom + 1 from left + 2 to right + 2. Cells outside the screen are left out.
void DrawFrame(terminal::TextScreen& screen, const settings::Settings& settings, std::int16_t left, std::int16_t top,
               std::int16_t right, std::int16_t bottom);

// The capture program's framed box over the editor's screen. Show draws a message with its title,
// sounds the error tone, waits for a key and puts every cell back as it was. Where it cannot draw
// the message goes to `errors` instead, as a line "snapmsg: " and the message without the blanks
// that pad it in the box, and nothing waits: without a terminal nothing sounds either; on a terminal
// whose screen no source could give, the error tone sounds. The terminal, the console and the
// settings must outlive the box; the settings are read at each Show.
class AlertBox {
 public:
  // `terminal` is null when the program has none. `hasScreenSource` is false when no source of the
  // editor's screen applies (terminal::ScreenSource::kNone): the cells under a box could not be put back.
  AlertBox(terminal::Terminal* terminal, bool hasScreenSource, platform::Console& errors,
           const settings::Settings& settings);

  // Shows message `index` of alertMessages; any other index does nothing at all.
  void Show(std::int16_t index);
  // Writes "snapmsg: " and the CP437 text as a line on `errors` and sounds the error tone on the
  // terminal, when there is one; draws nothing and waits for nothing.
  void ShowLine(std::string_view text);

 private:
  void SoundError();

  terminal::Terminal* terminal;
  bool hasScreenSource;
  platform::Console& errors;
  const settings::Settings& settings;
};

}  // namespace capture

#endif  // CAPTURE_ALERT_BOX_H_
