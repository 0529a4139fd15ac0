#ifndef TERMINAL_SCREEN_CAPTURE_H_
#define TERMINAL_SCREEN_CAPTURE_H_

#include <cstdint>

#include "platform/character_width.h"
#include "platform/environment.h"
#include "platform/process_runner.h"
#include "platform/terminal_device.h"
#include "platform/whole_file_reader.h"
#include "terminal/screen_image.h"

namespace terminal {

// Where the picture of the user's screen came from.
enum class ScreenSource : std::int8_t {
  kNone = 0,            // no source applies: no SNAPMSG_SCREEN, not inside tmux, no virtual console;
                        // the picture is blank
  kSnapshotFile = 1,    // the file SNAPMSG_SCREEN names
  kTmuxPane = 2,        // the tmux pane the program runs in
  kVirtualConsole = 3,  // the Linux virtual console the terminal is
  kUnreadable = 4,      // a source applies, but no picture could be read from it; the picture is blank
};

// What the picture is read through: the environment that says where, the tmux client, the snapshot
// file and the console's screen devices, and the widths of the characters in tmux's output.
struct ScreenSources {
  const platform::Environment& environment;
  platform::ProcessRunner& programs;
  platform::WholeFileReader& files;
  const platform::CharacterWidth& characterWidth;
};

// Takes the picture of the user's screen: from the snapshot file when SNAPMSG_SCREEN names one
// (and from nowhere else then); else inside tmux (TMUX and TMUX_PANE both set) from the pane; else
// from the virtual console that `terminal` is. Without a picture (kNone, kUnreadable) it is blank, as
// large as the terminal's window (80 x 25 when it does not say).
ScreenSource CaptureScreen(const ScreenSources& sources, const platform::TerminalFacts& terminal, ScreenImage& image);

}  // namespace terminal

#endif  // TERMINAL_SCREEN_CAPTURE_H_
