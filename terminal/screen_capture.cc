#include "terminal/screen_capture.h"

#include <optional>
#include <string>

#include "terminal/tmux_capture.h"
#include "terminal/vcsa_snapshot.h"
#include "terminal/virtual_console_capture.h"

namespace terminal {
namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;

bool IsSet(const std::optional<std::string>& value) { return value.has_value() && !value->empty(); }

ScreenSource Capture(const ScreenSources& sources, const platform::TerminalFacts& terminal, ScreenImage& image) {
  const std::optional<std::string> snapshot = sources.environment.Variable("SNAPMSG_SCREEN");
  // A caller that names a snapshot has taken the screen itself: a bad one is not made up for.
  if (IsSet(snapshot)) {
    return ReadSnapshotFile(sources.files, *snapshot, image) ? ScreenSource::kSnapshotFile : ScreenSource::kUnreadable;
  }
  // TMUX_PANE alone may be left over from a tmux that this program does not run in.
  const std::optional<std::string> pane = sources.environment.Variable("TMUX_PANE");
  const bool inTmux = IsSet(sources.environment.Variable("TMUX")) && IsSet(pane);
  if (inTmux && CaptureTmuxPane(*pane, sources.programs, sources.characterWidth, image)) {
    return ScreenSource::kTmuxPane;
  }
  const bool onConsole = terminal.virtualConsole > 0;
  if (onConsole && CaptureVirtualConsole(sources.files, terminal.virtualConsole, image)) {
    image.terminalDecodesUtf8 = terminal.decodesUtf8;
    return ScreenSource::kVirtualConsole;
  }
  return inTmux || onConsole ? ScreenSource::kUnreadable : ScreenSource::kNone;
}

}  // namespace

ScreenSource CaptureScreen(const ScreenSources& sources, const platform::TerminalFacts& terminal, ScreenImage& image) {
  const ScreenSource source = Capture(sources, terminal, image);
  if (source == ScreenSource::kNone || source == ScreenSource::kUnreadable) {
    const bool sizeKnown = terminal.columns > 0 && terminal.rows > 0;
    image =
        ScreenImage::Blank(sizeKnown ? terminal.columns : kDefaultColumns, sizeKnown ? terminal.rows : kDefaultRows);
  }
  return source;
}

}  // namespace terminal
