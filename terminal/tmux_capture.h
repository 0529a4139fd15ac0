#ifndef TERMINAL_TMUX_CAPTURE_H_
#define TERMINAL_TMUX_CAPTURE_H_

#include <string>
#include <string_view>

#include "platform/character_width.h"
#include "platform/process_runner.h"
#include "terminal/screen_image.h"

namespace terminal {

// The cells of a pane of the size given, from the output of `tmux capture-pane -p -e -N`: one
// line per row, UTF-8, with SGR sequences whose effect carries on from one line into the next.
// Columns are counted as `width` counts them (tmux counts them as the C library's UTF-8 tables do); a
// character that CP437 lacks becomes '?', and so do both halves of a double-width character. Cells
// the output leaves out are blanks in the terminal's default colours. The pane takes the glyphs back
// as they are.
ScreenImage ParseTmuxCapture(std::string_view output, int columns, int rows, const platform::CharacterWidth& width);

// Reads the tmux pane `paneId` (the program's own, from TMUX_PANE) through the tmux client on PATH:
// its size from display-message, its cells from capture-pane. False, leaving `image` alone, when
// tmux cannot be run, fails, does not answer in time, or gives no sensible size.
bool CaptureTmuxPane(const std::string& paneId, platform::ProcessRunner& programs,
                     const platform::CharacterWidth& width, ScreenImage& image);

}  // namespace terminal

#endif  // TERMINAL_TMUX_CAPTURE_H_
