#ifndef TEXT_CP437_H_
#define TEXT_CP437_H_

#include <string>
#include <string_view>

namespace text {

// The character that a CP437 byte shows on the PC screen; the control bytes 0x00 to 0x1F and
// 0x7F give their glyphs too (0x01 is U+263A).
char32_t Cp437ToUnicode(unsigned char byte);

// The CP437 byte that shows the code point, or -1 when the code page has none. ASCII maps to
// itself; the glyph forms of the control bytes map back to them.
int UnicodeToCp437(char32_t codePoint);

// The UTF-8 form of the character a CP437 byte shows, control bytes included.
std::string_view Cp437ToUtf8(unsigned char byte);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the UTF-8 character at text[at] and moves `at` past it. A malformed one (cut short, in a
// longer form than it needs, a surrogate, past U+10FFFF) gives U+FFFD and takes one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& at);

// Whether `bytes` are well-formed UTF-8 (no malformed character as DecodeUtf8 sees one) up to
// their end, which may cut off a last character: its bytes so far must begin a well-formed one.
bool IsUtf8Start(std::string_view bytes);

}  // namespace text

#endif  // TEXT_CP437_H_
