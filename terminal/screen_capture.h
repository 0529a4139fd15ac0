#ifndef TERMINAL_SCREEN_CAPTURE_H_
#define TERMINAL_SCREEN_CAPTURE_H_

#include <cstdint>

#include "terminal/screen_image.h"
#include "terminal/tty_device.h"

namespace terminal {

// Where the picture of the user's screen came from.
enum class ScreenSource : std::int8_t {
  kNone = 0,            // nothing could be read; the picture is blank
  kSnapshotFile = 1,    // the file SNAPMSG_SCREEN names
  kTmuxPane = 2,        // the tmux pane the program runs in
  kVirtualConsole = 3,  // the Linux virtual console the terminal is
};

// Takes the picture of the user's screen: from the snapshot file when SNAPMSG_SCREEN names one
// (and from nowhere else then); else inside tmux (TMUX and TMUX_PANE both set) from the pane; else
// from the virtual console that `tty` is. With none of them the picture is blank, as large as the
// terminal's window (80 x 25 when it does not say).
ScreenSource CaptureScreen(const TtyDevice& tty, ScreenImage& image);

}  // namespace terminal

#endif  // TERMINAL_SCREEN_CAPTURE_H_
