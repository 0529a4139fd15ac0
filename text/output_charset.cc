#include "text/output_charset.h"

#include <iconv.h>

#include <cctype>

#include "text/cp437.h"

namespace text {
namespace {

// The ASCII form of CP437's upper half, row by row: accented letters as their base letter, the box
// lines as their ASCII look, 0xFF (a no-break space) as a blank, and '?' for everything else.
constexpr char kAsciiForms[] =
    "CueaaaaceeeiiiAA"   // 80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "E??ooouuyOU?????"   // 90: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounN??????????"   // A0: á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "???|++++++|+++++"   // B0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"   // C0: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++?????"   // D0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "????????????????"   // E0: α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "??????????????? ";  // F0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■, no-break space
static_assert(sizeof kAsciiForms == 128 + 1, "one form for each byte from 0x80 on");

bool IsCp437Control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

std::string AsciiForm(unsigned char byte) {
  if (byte >= 0x80) return std::string(1, kAsciiForms[byte - 0x80]);
  if (IsCp437Control(byte)) return byte == 0x00 ? " " : "?";  // 0x00 shows as a blank on the PC
  return std::string(1, static_cast<char>(byte));
}

bool HoldsControl(std::string_view bytes) {
  for (const char c : bytes) {
    if (IsControlByte(static_cast<unsigned char>(c), false)) return true;
  }
  return false;
}

// A codeset's name upper-cased and without '-' and '_', so that "utf8" and "UTF-8" match.
std::string Normalized(std::string_view codeset) {
  std::string name;
  for (const char c : codeset) {
    if (c != '-' && c != '_') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

// Converts text between character sets with the C library's iconv, one character at a time.
class Converter {
 public:
  explicit Converter(const std::string& codeset) : descriptor(iconv_open(codeset.c_str(), "UTF-8")) {}
  ~Converter() {
    if (IsOpen()) (void)iconv_close(descriptor);  // nothing was left to write
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return descriptor != reinterpret_cast<iconv_t>(-1); }

  // The character in the target set, with any shift back to the initial state; false when the
  // set lacks it.
  bool Convert(char32_t codePoint, std::string& out) {
    std::string utf8;
    AppendUtf8(utf8, codePoint);
    char buffer[32];
    char* input = utf8.data();
    std::size_t inputLeft = utf8.size();
    char* output = buffer;
    std::size_t outputLeft = sizeof buffer;
    (void)iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (iconv(descriptor, &input, &inputLeft, &output, &outputLeft) == static_cast<std::size_t>(-1) ||
        iconv(descriptor, nullptr, nullptr, &output, &outputLeft) == static_cast<std::size_t>(-1)) {
      return false;
    }
    out.assign(buffer, static_cast<std::size_t>(output - buffer));
    return !out.empty();
  }

 private:
  iconv_t descriptor;
};

// Text in `codeset` as UTF-8, with the C library's iconv; false when a byte is no character of
// the set, a character is cut short, or iconv does not know the set.
bool ToUtf8(const std::string& codeset, std::string_view bytes, std::string& utf8) {
  const iconv_t descriptor = iconv_open("UTF-8", codeset.c_str());
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(bytes);
  char* in = input.data();
  std::size_t inLeft = input.size();
  utf8.assign(input.size() * 4 + 16, '\0');  // four bytes of UTF-8 at most for each byte typed
  char* out = utf8.data();
  std::size_t outLeft = utf8.size();
  const bool converted = iconv(descriptor, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
                         iconv(descriptor, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
  (void)iconv_close(descriptor);  // only read from: nothing is left to write
  utf8.resize(utf8.size() - outLeft);
  return converted;
}

}  // namespace

OutputCharset OutputCharset::Utf8() {
  OutputCharset charset(Kind::kUtf8, "UTF-8");
  for (int index = 0; index < 256; ++index) {
    const auto byte = static_cast<unsigned char>(index);
    charset.outsideForms[byte] = std::string(Cp437ToUtf8(byte));
    charset.programForms[byte] =
        IsCp437Control(byte) ? std::string(1, static_cast<char>(byte)) : charset.outsideForms[byte];
  }
  return charset;
}

OutputCharset OutputCharset::Ascii() {
  OutputCharset charset(Kind::kAscii, "ASCII");
  for (int index = 0; index < 256; ++index) {
    const auto byte = static_cast<unsigned char>(index);
    charset.outsideForms[byte] = AsciiForm(byte);
    charset.programForms[byte] = IsCp437Control(byte) ? std::string(1, static_cast<char>(byte)) : AsciiForm(byte);
  }
  return charset;
}

OutputCharset OutputCharset::Cp437() {
  OutputCharset charset(Kind::kCp437, "IBM437");
  for (int index = 0; index < 256; ++index) {
    const auto byte = static_cast<unsigned char>(index);
    charset.programForms[byte] = std::string(1, static_cast<char>(byte));
    // Outside text never brings a C1 byte along, although CP437 draws letters there.
    charset.outsideForms[byte] = IsControlByte(byte, false) ? AsciiForm(byte) : charset.programForms[byte];
  }
  return charset;
}

OutputCharset OutputCharset::ForCodeset(std::string_view codeset) {
  const std::string normalized = Normalized(codeset);
  Converter converter{std::string(codeset)};
  const bool isAscii =
      normalized == "ANSIX3.41968" || normalized == "ASCII" || normalized == "USASCII" || !converter.IsOpen();
  OutputCharset charset = normalized == "UTF8"                              ? Utf8()
                          : normalized == "IBM437" || normalized == "CP437" ? Cp437()
                          : isAscii                                         ? Ascii()
                                                                            : OutputCharset(Kind::kConverted, "");
  charset.name = std::string(codeset);  // as the locale calls it
  if (charset.kind != Kind::kConverted) return charset;
  for (int index = 0; index < 256; ++index) {
    const auto byte = static_cast<unsigned char>(index);
    std::string form;
    // A form with a control byte (a shift sequence, a C1 byte) could steer the terminal.
    if (IsCp437Control(byte) || !converter.Convert(Cp437ToUnicode(byte), form) || HoldsControl(form)) {
      form = AsciiForm(byte);
    }
    charset.outsideForms[byte] = form;
    charset.programForms[byte] = IsCp437Control(byte) ? std::string(1, static_cast<char>(byte)) : form;
  }
  return charset;
}

bool OutputCharset::Decode(std::string_view bytes, std::u32string& codePoints) const {
  codePoints.clear();
  std::string utf8;
  switch (kind) {
    case Kind::kUtf8:
      utf8 = bytes;
      break;
    case Kind::kAscii:
      for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
      }
      utf8 = bytes;
      break;
    case Kind::kCp437:
      for (const char c : bytes) codePoints += Cp437ToUnicode(static_cast<unsigned char>(c));
      return true;
    case Kind::kConverted:
      if (!ToUtf8(name, bytes, utf8)) return false;
      break;
  }
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const char32_t codePoint = DecodeUtf8(utf8, at);
    if (codePoint == 0xFFFD && at == start + 1) return false;  // no UTF-8: a real U+FFFD takes three bytes
    codePoints += codePoint;
  }
  return true;
}

}  // namespace text
