#include "terminal/tmux_capture.h"

#include <cstdio>
#include <vector>

#include "terminal/sgr_rendition.h"
#include "text/cp437.h"

namespace terminal {
namespace {

constexpr char kEscape = '\x1B';
constexpr int kTmuxWaitMs = 5000;  // tmux answers at once; a server that hangs must not hang us
constexpr int kLargestPaneSide = 10000;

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

}  // namespace

ScreenImage ParseTmuxCapture(std::string_view output, int columns, int rows, const platform::CharacterWidth& width) {
  ScreenImage image = ScreenImage::Blank(columns, rows);
  const std::string defaultRendition = SgrRendition().Sequence();
  image.terminalCells.assign(image.cells.size(), TerminalCell{" ", defaultRendition});
  image.terminalDecodesUtf8 = true;  // tmux reads UTF-8 from its panes, whatever their locale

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
    const int cellWidth = width.ColumnsOf(codePoint);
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

bool CaptureTmuxPane(const std::string& paneId, platform::ProcessRunner& programs,
                     const platform::CharacterWidth& width, ScreenImage& image) {
  std::string size;
  // -u: the client speaks UTF-8 whatever the locale says, which the parser expects.
  if (programs.Run({"tmux", "-u", "display-message", "-p", "-t", paneId, "#{pane_width} #{pane_height}"}, kTmuxWaitMs,
                   size) != platform::ProgramRun::kSucceeded) {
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
  if (programs.Run({"tmux", "-u", "capture-pane", "-p", "-e", "-N", "-t", paneId}, kTmuxWaitMs, cells) !=
      platform::ProgramRun::kSucceeded) {
    return false;
  }
  image = ParseTmuxCapture(cells, columns, rows, width);
  return true;
}

}  // namespace terminal
