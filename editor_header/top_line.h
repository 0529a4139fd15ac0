#ifndef EDITOR_HEADER_TOP_LINE_H_
#define EDITOR_HEADER_TOP_LINE_H_

#include <cstdint>
#include <string_view>

namespace editor_header {

// The kinds of top line the editor writes. The first top line of an export fixes its family: later
// lines open a message only in that family, so that a line of '=' in the body of an export of box
// lines never splits a message.
enum class TopLineFamily : std::uint8_t {
  kAny,          // before the first top line: the form of each family counts
  kBoxLines,     // ─ or ═ at both ends, the area at the right: the screen's row 0 and the classic export
  kEqualsRight,  // '=' at both ends, the area at the right
  kEqualsLeft,   // "= AREA (address) ===…": the area at the left, as the later write template has it
};

// A line that opens a message, as read by ReadTopLine. `area` views the line it was read from.
struct TopLine {
  TopLineFamily family = TopLineFamily::kAny;
  int width = 0;          // its characters, a leading form feed not counted
  std::string_view area;  // the area tag as it stands, at most 30 characters, possibly empty

  // The classic form: 80 columns of box lines with the area at the right, the form the editor's
  // screen shows and its first versions wrote. Its messages are read exactly as those versions'.
  bool IsClassic() const { return family == TopLineFamily::kBoxLines && width == 80; }
};

// Whether `line`, a whole line without its line end, is a top line of `family` (of any, for kAny),
// after one leading form feed: W of 79 to 255 characters,
// - box lines or '=' at the right: the same line character (0xC4, 0xCD or '=') at 0 and at W-1, a
//   blank at W-2; the area is the run that ends at W-3, up to a blank or a zero byte, at most 30;
// - '=' at the left: '=' at 0, W-2 and W-1, a blank at 1; the area is the text from 2 up to the
//   next blank or zero byte (and before W-2), its last 30 characters when it is longer.
// Fills `top` when it is one.
bool ReadTopLine(std::string_view line, TopLineFamily family, TopLine& top);

// A top line of any family: what tells an export's character set.
bool IsTopLine(std::string_view line);

// The run of characters that ends at `lastColumn` of `text`, up to a blank or a zero byte, at most
// 30: the area tag at the right of a top line or of the screen's row 0. Positions past the text read
// as zero bytes; empty when `lastColumn` holds a blank.
std::string_view AreaEndingAt(std::string_view text, int lastColumn);

}  // namespace editor_header

#endif  // EDITOR_HEADER_TOP_LINE_H_
