#include "editor_header/top_line.h"

#include <algorithm>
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

}  // namespace

std::string_view AreaEndingAt(std::string_view text, int lastColumn) {
  if (lastColumn < 0 || static_cast<std::size_t>(lastColumn) >= text.size()) return {};
  const char* const end = text.data() + lastColumn + 1;
  const char* const limit = end - std::min(lastColumn + 1, kAreaLongest);
  const char* start = end;
#if defined(__SSE2__)
  // The 32 bytes before the end, which a top line always has, looked at together: the area begins
  // after the last blank or zero byte among them.
  static_assert(kAreaLongest <= 32, "the area lies among them");
  if (lastColumn + 1 >= 32) {
    const auto stopsIn = [](const char* bytes) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      return static_cast<std::uint32_t>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(block, _mm_setzero_si128()))));
    };
    const std::uint32_t stops = stopsIn(end - 32) | stopsIn(end - 16) << 16;
    start = stops != 0 ? end - 32 + (32 - __builtin_clz(stops)) : end - 32;
    return std::string_view(std::max(start, limit), static_cast<std::size_t>(end - std::max(start, limit)));
  }
#endif
  while (start > limit && !EndsArea(start[-1])) --start;
  return std::string_view(start, static_cast<std::size_t>(end - start));
}

bool ReadTopLine(std::string_view line, TopLineFamily family, TopLine& top) {
  if (!line.empty() && line.front() == kFormFeed) line.remove_prefix(1);
  const int width = static_cast<int>(line.size());
  if (width < kNarrowestTopLine || width > kWidestTopLine) return false;
  const char first = line.front();
  if (line.back() != first) return false;
  TopLine found;
  found.width = width;
  const char beforeLast = line[static_cast<std::size_t>(width - kBlankFromRight)];
  if (beforeLast == ' ') {
    if (first == kLightLine || first == kDoubleLine) {
      found.family = TopLineFamily::kBoxLines;
    } else if (first == kEqualsLine) {
      found.family = TopLineFamily::kEqualsRight;
    } else {
      return false;
    }
    found.area = AreaEndingAt(line, width - kAreaEndFromRight);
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
