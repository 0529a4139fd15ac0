#include "terminal/tmux_capture.h"

#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wchar.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "terminal/sgr_rendition.h"
#include "text/cp437.h"

namespace terminal {
namespace {

constexpr char kEscape = '\x1B';
constexpr int kTmuxWaitMs = 5000;  // tmux answers at once; a server that hangs must not hang us
constexpr int kLargestPaneSide = 10000;

// Columns a character takes, as the C library's UTF-8 tables say whatever the user's locale.
class CharacterWidth {
 public:
  CharacterWidth() : utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (utf8 != static_cast<locale_t>(nullptr)) previous = uselocale(utf8);
  }
  ~CharacterWidth() {
    if (utf8 == static_cast<locale_t>(nullptr)) return;
    uselocale(previous);
    freelocale(utf8);
  }
  CharacterWidth(const CharacterWidth&) = delete;
  CharacterWidth& operator=(const CharacterWidth&) = delete;

  // 0 for a combining character, 2 for a wide one; 1 for one the tables do not know.
  int Of(char32_t codePoint) const {
    const int width = wcwidth(static_cast<wchar_t>(codePoint));
    return width < 0 ? 1 : width;
  }

 private:
  locale_t utf8;
  locale_t previous = static_cast<locale_t>(nullptr);
};

bool IsIntermediate(char c) { return c >= 0x20 && c < 0x30; }

// Skips the escape sequence at text[at] (at the ESC), giving the parameters of an SGR sequence.
bool SkipEscape(std::string_view text, std::size_t& at, std::string_view& sgrParameters) {
  ++at;
  if (at >= text.size()) return false;
  const char kind = text[at++];
  if (kind == '[') {
    const std::size_t start = at;
    while (at < text.size() && (IsIntermediate(text[at]) || (text[at] >= 0x30 && text[at] < 0x40))) ++at;
    if (at >= text.size()) return false;
    const std::string_view parameters = text.substr(start, at - start);
    // Only plain SGR counts: parameters and sub-parameters, no private marker, no intermediate byte.
    if (text[at++] != 'm' || parameters.find_first_not_of("0123456789;:") != std::string_view::npos) return false;
    sgrParameters = parameters;
    return true;
  }
  if (kind == ']' || kind == 'P' || kind == '_') {
    // A string (a hyperlink, say) up to BEL or ESC backslash: it draws nothing.
    while (at < text.size()) {
      if (text[at] == '\a') {
        ++at;
        break;
      }
      if (text[at] == kEscape && at + 1 < text.size() && text[at + 1] == '\\') {
        at += 2;
        break;
      }
      ++at;
    }
    return false;
  }
  if (IsIntermediate(kind)) {
    while (at < text.size() && IsIntermediate(text[at])) ++at;
    if (at < text.size()) ++at;  // the final byte, as in ESC ( B
  }
  return false;
}

// Runs a program found on PATH, without a shell, and gives what it wrote on standard output.
bool RunProgram(const std::vector<std::string>& arguments, std::string& output) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
      dup2(nothing, STDIN_FILENO);
      dup2(nothing, STDERR_FILENO);
    }
    dup2(pipeEnds[1], STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTmuxWaitMs);
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      timedOut = polled == 0;
      break;
    }
    const ssize_t moved = read(pipeEnds[0], buffer, sizeof buffer);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    output.append(buffer, static_cast<std::size_t>(moved));
  }
  close(pipeEnds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

ScreenImage ParseTmuxCapture(std::string_view output, int columns, int rows) {
  ScreenImage image = ScreenImage::Blank(columns, rows);
  const std::string defaultRendition = SgrRendition().Sequence();
  image.terminalCells.assign(image.cells.size(), TerminalCell{" ", defaultRendition});
  image.terminalDecodesUtf8 = true;  // tmux reads UTF-8 from its panes, whatever their locale

  const CharacterWidth width;
  SgrRendition rendition;
  int row = 0;
  int column = 0;
  int lastCell = -1;  // the cell that a combining character joins
  std::size_t at = 0;
  while (at < output.size() && row < rows) {
    const char byte = output[at];
    if (byte == '\n') {
      ++row;
      column = 0;
      lastCell = -1;
      ++at;
      continue;
    }
    if (byte == kEscape) {
      std::string_view parameters;
      if (SkipEscape(output, at, parameters)) rendition.Apply(parameters);
      continue;
    }
    if (static_cast<unsigned char>(byte) < 0x20 || byte == '\x7F') {
      ++at;
      continue;
    }
    const std::size_t start = at;
    const char32_t codePoint = text::DecodeUtf8(output, at);
    // The C1 controls are no characters a cell shows; a byte that starts no character is put back
    // as '?', never as itself, which a terminal may take for a control.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) continue;
    const bool malformed = codePoint == 0xFFFD && at == start + 1 && static_cast<unsigned char>(output[start]) >= 0x80;
    const std::string_view glyph = malformed ? std::string_view("?") : output.substr(start, at - start);
    const int cellWidth = width.Of(codePoint);
    if (cellWidth == 0) {
      if (lastCell >= 0) {
        image.terminalCells[static_cast<std::size_t>(lastCell)].glyph.append(glyph);
        image.cells[static_cast<std::size_t>(lastCell)].character = '?';  // no longer one CP437 character
      }
      continue;
    }
    if (column + cellWidth > columns) continue;  // tmux never writes past the edge
    const int cp437 = cellWidth == 1 ? text::UnicodeToCp437(codePoint) : -1;
    const ScreenCell cell{static_cast<unsigned char>(cp437 < 0 ? '?' : cp437), rendition.PcAttribute()};
    const std::string sequence = rendition.Sequence();
    for (int half = 0; half < cellWidth; ++half) {
      const auto index = static_cast<std::size_t>(row * columns + column + half);
      image.cells[index] = cell;
      image.terminalCells[index] = TerminalCell{half == 0 ? std::string(glyph) : std::string(), sequence};
    }
    lastCell = row * columns + column;
    column += cellWidth;
  }
  return image;
}

bool CaptureTmuxPane(const std::string& paneId, ScreenImage& image) {
  std::string size;
  // -u: the client speaks UTF-8 whatever the locale says, which the parser expects.
  if (!RunProgram({"tmux", "-u", "display-message", "-p", "-t", paneId, "#{pane_width} #{pane_height}"}, size)) {
    return false;
  }
  int columns = 0;
  int rows = 0;
  if (std::sscanf(size.c_str(), "%d %d", &columns, &rows) != 2 || columns < 1 || rows < 1 ||
      columns > kLargestPaneSide || rows > kLargestPaneSide) {
    return false;
  }
  std::string cells;
  // Never -J: it would join a full row with the next one.
  if (!RunProgram({"tmux", "-u", "capture-pane", "-p", "-e", "-N", "-t", paneId}, cells)) return false;
  image = ParseTmuxCapture(cells, columns, rows);
  return true;
}

}  // namespace terminal
