/*
 * Converts PC text attributes to SGR sequences and streams of SGR parameters back to PC
 * attributes. Apply folds each parameter text into the fields of the rendition, so state carries
 * over from call to call until a code 0 clears it. From that state PcAttribute works out the
 * sixteen-colour approximation, while Sequence writes it out again with palette and RGB colours
 * intact. Colours stay in ANSI numbering inside the rendition; PcColour swaps them to PC numbering
 * on the way out.
 */
#include "terminal/sgr_rendition.h"

#include <array>
#include <utility>
#include <vector>

namespace terminal {
namespace {

constexpr char kCsi[] = "\x1B[";

// PC and ANSI both number the eight colours by a blue, a green and a red bit, in opposite orders.
int SwapRedAndBlue(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2); }

// The sixteen PC colours as the VGA shows them, by PC number.
constexpr std::array<int, 16> kPcPalette = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// xterm's 256-colour palette above the sixteen: a 6x6x6 cube, then 24 greys.
int XtermColourRgb(int index) {
  // Takes 16 to 255 only, as a lower index would make the cube offset negative. Index 240 is the
  // grey 8 + 10 * 8 = 88, or 0x585858.
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return (grey << 16) | (grey << 8) | grey;
  }
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  // Index 200 gives 184, which is 5 * 36 + 0 * 6 + 4, so the levels are 255, 0 and 215.
  const int cube = index - 16;
  return (kLevels[cube / 36] << 16) | (kLevels[cube / 6 % 6] << 8) | kLevels[cube % 6];
}

// Compares by the sum of squared channel differences. 0x585858 is 3 away from 0x555555 in each
// channel, a distance of 27, so it becomes colour 8.
int NearestPcColour(int rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int colour = 0; colour < 16; ++colour) {
    long distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const long difference = ((rgb >> shift) & 0xFF) - ((kPcPalette[colour] >> shift) & 0xFF);
      distance += difference * difference;
    }
    // The strict comparison leaves a tie with the lower colour number.
    if (bestDistance < 0 || distance < bestDistance) {
      best = colour;
      bestDistance = distance;
    }
  }
  return best;
}

// A decimal parameter; an empty one counts as 0, anything else that is no number as -1.
int Number(std::string_view text) {
  int value = 0;
  for (char c : text) {
    // Checking the size before multiplying keeps the value at 1000009 or less, so a long run of
    // digits cannot overflow.
    if (c < '0' || c > '9' || value > 100000) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Gives at least one part even for empty text, so callers may read parts[0]; that one empty part
// is how an empty SGR sequence becomes code 0. The parts are views into the caller's text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

std::string SgrForAttribute(unsigned char attribute) {
  std::string sequence = std::string(kCsi) + "0";
  if (attribute & 0x08) sequence += ";1";
  if (attribute & 0x80) sequence += ";5";
  sequence += ";3" + std::to_string(SwapRedAndBlue(attribute & 0x07));
  // For 0x4F the background bits are 4, PC red, which swap to 1 and give 41.
  sequence += ";4" + std::to_string(SwapRedAndBlue((attribute >> 4) & 0x07));
  sequence += 'm';
  return sequence;
}

int SgrRendition::TakeExtendedColour(const std::string_view* parameters, int count, Colour& colour) {
  if (count < 1) return 0;
  const int mode = Number(parameters[0]);
  if (mode == 5 && count >= 2) {
    const int index = Number(parameters[1]);
    // An index out of range leaves the colour as it was, yet its parameters still count as used,
    // so they are not mistaken for codes of their own.
    if (index >= 0 && index <= 255) colour = {Colour::Kind::kIndexed, index};
    return 2;
  }
  if (mode == 2 && count >= 4) {
    const int red = Number(parameters[1]), green = Number(parameters[2]), blue = Number(parameters[3]);
    if (red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255) {
      colour = {Colour::Kind::kRgb, (red << 16) | (green << 8) | blue};
    }
    return 4;
  }
  // An unknown mode, or one short of arguments, uses up only itself.
  return 1;
}

void SgrRendition::Apply(std::string_view parameterText) {
  const std::vector<std::string_view> parameters = Split(parameterText, ';');
  const int count = static_cast<int>(parameters.size());
  for (int at = 0; at < count; ++at) {
    std::vector<std::string_view> parts = Split(parameters[at], ':');
    const int code = Number(parts[0]);
    if (parts.size() > 1) {
      // The colon forms carry their own arguments: 4:3, 38:5:n, 38:2::r:g:b or 38:2:r:g:b.
      if (code == 4) {
        const int style = Number(parts[1]);
        // 4:0 switches the underline off; a style that is no number changes nothing.
        if (style >= 0) underline = style;
      } else if (code == 38 || code == 48 || code == 58) {
        // 38:2::0:0:170 splits into six parts, and dropping the empty third leaves the mode
        // followed directly by red, green and blue. The five-part form has no such field and stays
        // whole.
        if (parts.size() >= 6 && Number(parts[1]) == 2) parts.erase(parts.begin() + 2);  // the colour space id
        Colour& target = code == 38 ? foreground : code == 48 ? background : underlineColour;
        (void)TakeExtendedColour(parts.data() + 1, static_cast<int>(parts.size()) - 1, target);
      }
      continue;
    }
    switch (code) {
      case 0:
        *this = SgrRendition();
        break;
      case 1:
        bold = true;
        break;
      case 2:
        dim = true;
        break;
      case 3:
        italic = true;
        break;
      case 4:
        underline = 1;
        break;
      case 5:
      case 6:
        blink = true;
        break;
      case 7:
        reverse = true;
        break;
      case 8:
        hidden = true;
        break;
      case 9:
        strikethrough = true;
        break;
      case 21:
        underline = 2;
        break;
      case 22:
        // Code 22 is the single off switch for both intensities.
        bold = dim = false;
        break;
      case 23:
        italic = false;
        break;
      case 24:
        underline = 0;
        break;
      case 25:
        blink = false;
        break;
      case 27:
        reverse = false;
        break;
      case 28:
        hidden = false;
        break;
      case 29:
        strikethrough = false;
        break;
      case 39:
        foreground = Colour();
        break;
      case 49:
        background = Colour();
        break;
      case 53:
        overline = true;
        break;
      case 55:
        overline = false;
        break;
      case 59:
        underlineColour = Colour();
        break;
      case 38:
      case 48:
      case 58: {
        Colour& target = code == 38 ? foreground : code == 48 ? background : underlineColour;
        // In 38;2;0;0;170;41 four parameters are used, so the loop's own increment lands on 41.
        // With nothing after the 38 the count is 0 and the pointer is not read.
        at += TakeExtendedColour(parameters.data() + at + 1, count - at - 1, target);
        break;
      }
      default:
        if (code >= 30 && code <= 37) foreground = {Colour::Kind::kIndexed, code - 30};
        if (code >= 40 && code <= 47) background = {Colour::Kind::kIndexed, code - 40};
        if (code >= 90 && code <= 97) foreground = {Colour::Kind::kIndexed, code - 90 + 8};
        if (code >= 100 && code <= 107) background = {Colour::Kind::kIndexed, code - 100 + 8};
        break;  // anything else does not change what a cell looks like here
    }
  }
}

int SgrRendition::PcColour(Colour colour, int defaultColour) {
  switch (colour.kind) {
    case Colour::Kind::kDefault:
      return defaultColour;
    case Colour::Kind::kIndexed:
      // ANSI 9 is bright red: its low bits 1 swap to 4 and the brightness bit stays, giving PC 12.
      if (colour.value < 16) return SwapRedAndBlue(colour.value & 7) | (colour.value & 8);
      return NearestPcColour(XtermColourRgb(colour.value));
    case Colour::Kind::kRgb:
      return NearestPcColour(colour.value);
  }
  return defaultColour;
}

// The order matters: bold brightens the text colour before reverse moves it to the background.
// Bold reverse on default colours goes from 15 on 0 to 0 on 15, and the mask then makes it 0x70.
unsigned char SgrRendition::PcAttribute() const {
  int foregroundColour = PcColour(foreground, 0x07);
  int backgroundColour = PcColour(background, 0x00);
  if (bold) foregroundColour |= 0x08;
  if (reverse) std::swap(foregroundColour, backgroundColour);
  if (hidden) foregroundColour = backgroundColour;
  // Without the mask a bright background would spill into bit 7 and blink.
  int attribute = foregroundColour | ((backgroundColour & 0x07) << 4);
  if (blink) attribute |= 0x80;
  return static_cast<unsigned char>(attribute);
}

void SgrRendition::AppendColour(std::string& out, int base, Colour colour) {
  switch (colour.kind) {
    case Colour::Kind::kDefault:
      // Nothing to add, since the reset that opens the sequence already selects the default.
      return;
    case Colour::Kind::kIndexed: {
      const int firstCode = base - 8;  // 30 for the foreground, 40 for the background
      // The underline colour has no short codes, so base 58 takes the 58;5;n form even for the
      // first sixteen.
      if (base != 58 && colour.value < 8) {
        out += ";" + std::to_string(firstCode + colour.value);
      } else if (base != 58 && colour.value < 16) {
        // Foreground 9 becomes 30 + 60 + 9 - 8 = 91.
        out += ";" + std::to_string(firstCode + 60 + colour.value - 8);  // 90-97, 100-107
      } else {
        out += ";" + std::to_string(base) + ";5;" + std::to_string(colour.value);
      }
      return;
    }
    case Colour::Kind::kRgb:
      out += ";" + std::to_string(base) + ";2;" + std::to_string((colour.value >> 16) & 0xFF) + ";" +
             std::to_string((colour.value >> 8) & 0xFF) + ";" + std::to_string(colour.value & 0xFF);
      return;
  }
}

// The leading 0 clears whatever was set before, so only what differs from the defaults is written.
// Apply reads the result back into the same rendition.
std::string SgrRendition::Sequence() const {
  std::string sequence = std::string(kCsi) + "0";
  if (bold) sequence += ";1";
  if (dim) sequence += ";2";
  if (italic) sequence += ";3";
  if (underline == 1) sequence += ";4";
  if (underline > 1) sequence += ";4:" + std::to_string(underline);
  if (blink) sequence += ";5";
  if (reverse) sequence += ";7";
  if (hidden) sequence += ";8";
  if (strikethrough) sequence += ";9";
  if (overline) sequence += ";53";
  AppendColour(sequence, 38, foreground);
  AppendColour(sequence, 48, background);
  AppendColour(sequence, 58, underlineColour);
  sequence += 'm';
  return sequence;
}

}  // namespace terminal
