#include "dump/typed_text.h"

#include "text/cp437.h"

namespace dump {
namespace {

// U+00C0 to U+00DE are the capitals of U+00E0 to U+00FE (but for U+00D7, the multiplication sign),
// and U+0178 is that of U+00FF.
char32_t SmallLetterOf(char32_t capital) {
  if (capital >= 0xC0 && capital <= 0xDE && capital != 0xD7) return capital + 0x20;
  return capital == 0x178 ? 0xFF : capital;
}

// The accents that follow their letter in decomposed text (e and U+0301 for é), as some systems
// type it.
bool IsCombiningAccent(char32_t codePoint) { return codePoint >= 0x300 && codePoint <= 0x36F; }

}  // namespace

TypedText TypedTextToCp437(const text::OutputCharset& charset, std::string_view typed, std::string& cp437) {
  cp437.clear();
  std::u32string codePoints;
  if (!charset.Decode(typed, codePoints)) return TypedText::kNotInLocale;
  for (const char32_t codePoint : codePoints) {
    if (IsCombiningAccent(codePoint)) continue;
    int byte = text::UnicodeToCp437(codePoint);
    if (byte < 0) byte = text::UnicodeToCp437(SmallLetterOf(codePoint));
    if (byte < 0) return TypedText::kNotInCp437;
    cp437 += static_cast<char>(byte);
  }
  return TypedText::kTaken;
}

}  // namespace dump
