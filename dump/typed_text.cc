#include "dump/typed_text.h"

#include <map>

#include "text/cp437.h"

namespace dump {
namespace {

constexpr std::size_t kLongestForm = 8;  // bytes of a character's form in any character set

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// U+00C0 to U+00DE are the capitals of U+00E0 to U+00FE (but for U+00D7, the multiplication sign),
// and U+0178 is that of U+00FF.
char32_t SmallLetterOf(char32_t capital) {
  if (capital >= 0xC0 && capital <= 0xDE && capital != 0xD7) return capital + 0x20;
  return capital == 0x178 ? 0xFF : capital;
}

bool Utf8ToCp437(std::string_view typed, std::string& cp437) {
  for (std::size_t at = 0; at < typed.size();) {
    const std::size_t start = at;
    const char32_t codePoint = text::DecodeUtf8(typed, at);
    if (codePoint == 0xFFFD && at == start + 1) return false;  // no UTF-8
    int byte = text::UnicodeToCp437(codePoint);
    if (byte < 0) byte = text::UnicodeToCp437(SmallLetterOf(codePoint));
    if (byte < 0) return false;
    cp437 += static_cast<char>(byte);
  }
  return true;
}

}  // namespace

bool TypedTextToCp437(const text::OutputCharset& charset, std::string_view typed, std::string& cp437) {
  cp437.clear();
  if (charset.IsUtf8()) return Utf8ToCp437(typed, cp437);
  // Each CP437 character beyond ASCII by the form the console gives it; the ASCII stand-ins of
  // characters that the set lacks stand for nothing.
  std::map<std::string_view, char> bytesOfForms;
  for (int byte = 0xFF; byte >= 0x80; --byte) {
    const std::string_view form = charset.ProgramForm(static_cast<unsigned char>(byte));
    if (!IsAscii(form)) bytesOfForms[form] = static_cast<char>(byte);  // the lowest byte of a form wins
  }
  for (std::size_t at = 0; at < typed.size();) {
    if (static_cast<unsigned char>(typed[at]) < 0x80) {
      cp437 += typed[at++];
      continue;
    }
    std::size_t length = std::min(kLongestForm, typed.size() - at);
    for (; length > 0; --length) {
      const auto found = bytesOfForms.find(typed.substr(at, length));
      if (found == bytesOfForms.end()) continue;
      cp437 += found->second;
      break;
    }
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace dump
