/*
 * Maps between CP437 bytes, Unicode code points and UTF-8, with one 256-entry table as the source
 * for both directions: the byte indexes it on the way out, and the way back searches a copy sorted
 * by code point. DecodeUtf8 and IsUtf8Start work without the table and hold UTF-8 to the same
 * rules by different means: one checks the finished code point, the other the range of each byte,
 * so that it can also judge a character cut off by the end.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace text {
namespace {

constexpr std::array<char32_t, 256> kCp437 = {
#include "text/cp437_table.inc"
};

// (code point, byte) pairs sorted by code point, for the way back.
std::array<std::pair<char32_t, unsigned char>, 256> SortedReverseTable() {
  std::array<std::pair<char32_t, unsigned char>, 256> pairs{};
  for (int byte = 0; byte < 256; ++byte) {
    pairs[byte] = {kCp437[byte], static_cast<unsigned char>(byte)};
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char byte) { return kCp437[byte]; }

std::string_view Cp437ToUtf8(unsigned char byte) {
  // Built on the first call and kept, so the views returned stay valid after it.
  static const auto forms = [] {
    std::array<std::string, 256> utf8;
    for (int index = 0; index < 256; ++index) AppendUtf8(utf8[index], kCp437[index]);
    return utf8;
  }();
  return forms[byte];
}

int UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  static const auto reverse = SortedReverseTable();
  // Byte 0 sorts before any other partner, so the search lands on the first pair of the code
  // point: U+00E1 finds (0xE1, 0xA0) and gives 0xA0.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(codePoint, static_cast<unsigned char>(0)));
  if (it == reverse.end() || it->first != codePoint) return -1;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // Length 0 is a continuation byte or 0xF8 and up. `at` must lie inside the text, as its byte is
  // already read.
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return 0xFFFD;
  }
  // The mask drops the length bits: E2 94 80 starts as 2, then becomes 0x94, then 0x2500.
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (int index = 1; index < length; ++index) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(index)]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is taken, so the byte that broke the sequence is decoded next in its
      // own right.
      ++at;
      return 0xFFFD;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // A longer form than the character needs, a surrogate, or past U+10FFFF is no UTF-8 either.
  constexpr char32_t kShortestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  // Leads 0xF5 to 0xF7 pass as four-byte ones above and are refused here.
  if (codePoint < kShortestOfLength[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
    ++at;
    return 0xFFFD;
  }
  at += static_cast<std::size_t>(length);
  return codePoint;
}

bool IsUtf8Start(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The well-formed sequences: the lead byte tells the length and the range of the second byte,
    // which keeps out overlong forms, surrogates and code points past U+10FFFF; the rest are 80..BF.
    int length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // E0 9F BF would be U+07FF, which fits two bytes; ED A0 80 would be U+D800, the first
      // surrogate.
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;
    } else {
      return false;
    }
    for (int index = 1; index < length; ++index) {
      // The bytes before the end have passed their ranges by now, so ED A0 is refused although it
      // is cut short too.
      if (at + static_cast<std::size_t>(index) == bytes.size()) return true;  // cut off by the end
      const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(index)]);
      const unsigned char low = index == 1 ? secondLow : 0x80;
      const unsigned char high = index == 1 ? secondHigh : 0xBF;
      if (next < low || next > high) return false;
    }
    at += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace text
