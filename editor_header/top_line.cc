#include "editor_header/top_line.h"

#include <algorithm>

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
