#ifndef TEXT_OUTPUT_CHARSET_H_
#define TEXT_OUTPUT_CHARSET_H_

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace text {

// The character set of the user's terminal, as the locale names it, with the form there of every
// character a CP437 byte shows. Built once; then only read.
class OutputCharset {
 public:
  // UTF-8: every character as its Unicode form.
  static OutputCharset Utf8();
  // ASCII (the C and POSIX locales): accented letters as their base letter, box lines as - | = and
  // +, anything else outside ASCII as '?'.
  static OutputCharset Ascii();
  // A terminal that shows CP437 itself, as the PC screen does: the program's own bytes go out as
  // they are.
  static OutputCharset Cp437();
  // The set that a locale's codeset names (nl_langinfo(CODESET)): UTF-8, ASCII and CP437 as above,
  // any other through iconv, where a character the set lacks takes its ASCII form. A codeset that
  // iconv does not know counts as ASCII.
  static OutputCharset ForCodeset(std::string_view codeset);

  bool IsUtf8() const { return kind == Kind::kUtf8; }
  // The set's name as the locale gives it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" in the C
  // locale), for the messages that name it.
  const std::string& Name() const { return name; }

  // The form of a character of the program's own CP437 text. Control bytes (line ends) stay
  // themselves.
  std::string_view ProgramForm(unsigned char byte) const { return programForms[byte]; }
  // The form of a CP437 character from outside (a message, the editor's screen), which never holds
  // a byte that a terminal takes for a control: C0 and DEL, and 0x80 to 0x9F outside UTF-8. In UTF-8
  // the control bytes show as their CP437 glyphs, elsewhere as '?' (0x00 as a blank).
  std::string_view OutsideForm(unsigned char byte) const { return outsideForms[byte]; }

  // The characters that `bytes`, text typed in this set (an argument of the command line), stand
  // for, as Unicode code points in `codePoints`. False when the bytes are no text of the set: a
  // byte that is no character of it (anything beyond ASCII in ASCII), or a character cut short.
  bool Decode(std::string_view bytes, std::u32string& codePoints) const;

 private:
  enum class Kind { kUtf8, kAscii, kCp437, kConverted };  // kConverted: through iconv
  OutputCharset(Kind setKind, std::string setName) : kind(setKind), name(std::move(setName)) {}

  Kind kind;
  std::string name;
  std::array<std::string, 256> programForms;
  std::array<std::string, 256> outsideForms;
};

// A CP437 byte, or a byte in a locale's character set, that a terminal may take for a control:
// C0 and DEL, and in a set other than UTF-8 the C1 range 0x80 to 0x9F too.
inline bool IsControlByte(unsigned char byte, bool isUtf8) {
  return byte < 0x20 || byte == 0x7F || (!isUtf8 && byte >= 0x80 && byte < 0xA0);
}

}  // namespace text

#endif  // TEXT_OUTPUT_CHARSET_H_
