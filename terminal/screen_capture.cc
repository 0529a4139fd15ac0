#include "terminal/screen_capture.h"

#include <cstdlib>
#include <string>

#include "terminal/tmux_capture.h"
#include "terminal/vcsa_snapshot.h"
#include "terminal/virtual_console_capture.h"

namespace terminal {
namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

ScreenSource Capture(const TtyDevice& tty, ScreenImage& image) {
  const char* snapshot = std::getenv("SNAPMSG_SCREEN");
  // A caller that names a snapshot has taken the screen itself: a bad one is not made up for.
  if (IsSet(snapshot)) return ReadSnapshotFile(snapshot, image) ? ScreenSource::kSnapshotFile : ScreenSource::kNone;
  // TMUX_PANE alone may be left over from a tmux that this program does not run in.
  const char* pane = std::getenv("TMUX_PANE");
  if (IsSet(std::getenv("TMUX")) && IsSet(pane) && CaptureTmuxPane(pane, image)) return ScreenSource::kTmuxPane;
  const int console = tty.IsOpen() ? VirtualConsoleNumber(tty.Descriptor()) : 0;
  if (console > 0 && CaptureVirtualConsole(console, image)) {
    image.terminalDecodesUtf8 = tty.DecodesUtf8();
    return ScreenSource::kVirtualConsole;
  }
  return ScreenSource::kNone;
}

}  // namespace

ScreenSource CaptureScreen(const TtyDevice& tty, ScreenImage& image) {
  const ScreenSource source = Capture(tty, image);
  if (source == ScreenSource::kNone) {
    int columns = kDefaultColumns;
    int rows = kDefaultRows;
    if (!tty.WindowSize(columns, rows)) {
      columns = kDefaultColumns;
      rows = kDefaultRows;
    }
    image = ScreenImage::Blank(columns, rows);
  }
  return source;
}

}  // namespace terminal
