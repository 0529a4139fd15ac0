#include "editor_header/top_line.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor_header/header_layout.h"

namespace editor_header {
namespace {

bool EndsArea(char c) { return c == ' ' || c == '\0'; }

// The template's area: from column 2 up to the next blank, before the '=' at W-2.
std::string_view LeftArea(std::string_view line) {
  const std::size_t limit = line.size() - kBlankFromRight;
  std::size_t end = kLeftAreaColumn;
  while (end < limit && !EndsArea(line[end])) ++end;
  std::string_view area = line.substr(kLeftAreaColumn, end - kLeftAreaColumn);
  if (area.size() > static_cast<std::size_t>(kAreaLongest)) area.remove_prefix(area.size() - kAreaLongest);
  return area;
}

// For each character, the family of the top lines with the area at the right that it begins; kAny
// for a character that begins no top line.
constexpr std::array<TopLineFamily, 256> RightAreaFamilies() {
  std::array<TopLineFamily, 256> families{};
  families[static_cast<unsigned char>(kLightLine)] = TopLineFamily::kBoxLines;
  families[static_cast<unsigned char>(kDoubleLine)] = TopLineFamily::kBoxLines;
  families[static_cast<unsigned char>(kEqualsLine)] = TopLineFamily::kEqualsRight;
  return families;
}
constexpr std::array<TopLineFamily, 256> kRightAreaFamilies = RightAreaFamilies();

// The run of at most kAreaLongest characters that ends before `end`, up to a blank or a zero byte,
// where the kAreaReach bytes before `end` lie in the text (they do on every top line).
constexpr int kAreaReach = 32;
static_assert(kAreaLongest <= kAreaReach && kNarrowestTopLine - kBlankFromRight >= kAreaReach,
              "a top line holds the bytes its area is looked for in");

inline std::string_view AreaBefore(const char* end) {
  const char* const limit = end - kAreaLongest;
#if defined(__SSE2__)
  // The kAreaReach bytes before the end looked at together: the area begins after the last blank
  // or zero byte among them, the bytes that are zero but for the bit a blank has.
  const auto stopsIn = [](const char* bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_andnot_si128(_mm_set1_epi8(' '), block), _mm_setzero_si128())));
  };
  const std::uint32_t stops = stopsIn(end - kAreaReach) | stopsIn(end - kAreaReach / 2) << 16;
  const char* const start = stops != 0 ? end - __builtin_clz(stops) : end - kAreaReach;
  return std::string_view(std::max(start, limit), static_cast<std::size_t>(end - std::max(start, limit)));
#else
  const char* start = end;
  while (start > limit && !EndsArea(start[-1])) --start;
  return std::string_view(start, static_cast<std::size_t>(end - start));
#endif
}

}  // namespace

std::string_view AreaEndingAt(std::string_view text, int lastColumn) {
  if (lastColumn < 0 || static_cast<std::size_t>(lastColumn) >= text.size()) return {};
  const char* const end = text.data() + lastColumn + 1;
  if (lastColumn + 1 >= kAreaReach) return AreaBefore(end);
  const char* const limit = end - std::min(lastColumn + 1, kAreaLongest);
  const char* start = end;
  while (start > limit && !EndsArea(start[-1])) --start;
  return std::string_view(start, static_cast<std::size_t>(end - start));
}

bool ReadTopLine(std::string_view line, TopLineFamily family, TopLine& top) {
  if (!line.empty() && line.front() == kFormFeed) line.remove_prefix(1);
  const std::size_t width = line.size();
  if (width < kNarrowestTopLine || width > kWidestTopLine) return false;
  const char first = line.front();
  const TopLineFamily rightFamily = kRightAreaFamilies[static_cast<unsigned char>(first)];
  if (rightFamily == TopLineFamily::kAny || line.back() != first) return false;
  TopLine found;
  found.width = static_cast<int>(width);
  const char beforeLast = line[width - kBlankFromRight];
  if (beforeLast == ' ') {
    found.family = rightFamily;
    found.area = AreaBefore(line.data() + (width - kAreaEndFromRight) + 1);
  } else if (first == kEqualsLine && beforeLast == kEqualsLine && line[1] == ' ') {
    found.family = TopLineFamily::kEqualsLeft;
    found.area = LeftArea(line);
  } else {
    return false;
  }
  if (family != TopLineFamily::kAny && family != found.family) return false;
  top = found;
  return true;
}

bool IsTopLine(std::string_view line) {
  TopLine top;
  return ReadTopLine(line, TopLineFamily::kAny, top);
}

}  // namespace editor_header
