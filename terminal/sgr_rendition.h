#ifndef TERMINAL_SGR_RENDITION_H_
#define TERMINAL_SGR_RENDITION_H_

#include <string>
#include <string_view>

namespace terminal {

// The SGR sequence that shows a PC text attribute on an ANSI terminal, from a reset on: the bright
// foreground as bold, bit 7 as blink, and the PC colour numbers turned into ANSI ones (the two
// number red and blue the other way round).
std::string SgrForAttribute(unsigned char attribute);

// The graphic rendition an ANSI terminal is left in by a stream of SGR sequences.
class SgrRendition {
 public:
  // Applies the parameter text of one CSI ... m sequence ("1;31", "38:5:200", "" for a reset).
  void Apply(std::string_view parameters);

  // The nearest PC attribute. The terminal's default colours count as light grey on black, bold
  // as the bright foreground, blink as bit 7; reverse video swaps the colours first. A bright
  // background loses its brightness, since bit 7 is the blink.
  unsigned char PcAttribute() const;
  // An SGR sequence that sets this rendition whatever the terminal's rendition was before.
  std::string Sequence() const;

 private:
  struct Colour {
    enum class Kind { kDefault, kIndexed, kRgb } kind = Kind::kDefault;
    int value = 0;  // the palette index, or 0xRRGGBB
  };

  // Reads an extended colour (the part after 38, 48 or 58); returns how many parameters it used.
  static int TakeExtendedColour(const std::string_view* parameters, int count, Colour& colour);
  static void AppendColour(std::string& out, int base, Colour colour);
  static int PcColour(Colour colour, int defaultColour);

  bool bold = false;
  bool dim = false;
  bool italic = false;
  int underline = 0;  // 0 none, 1 single, else the style number of 4:n
  bool blink = false;
  bool reverse = false;
  bool hidden = false;
  bool strikethrough = false;
  bool overline = false;
  Colour foreground;
  Colour background;
  Colour underlineColour;
};

}  // namespace terminal

#endif  // TERMINAL_SGR_RENDITION_H_
