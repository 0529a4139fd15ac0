#ifndef SETTINGS_DATE_SOURCE_H_
#define SETTINGS_DATE_SOURCE_H_

#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/small_copy.h"

namespace settings {

// The text a header date is read from, one character per position. A position outside the text
// reads as a zero byte, which is neither a digit nor a separator. The text must outlive the source.
class DateSource {
 public:
  // The characters of a line of the export, position 0 its first.
  static DateSource FromLine(std::string_view line) {
    return DateSource(line.data(), static_cast<long>(line.size()), 0);
  }
  // Characters laid out in a row-major grid (a screen's character bytes, one per cell), reading
  // from cell `start` on: position p is cell start + p, so a position past the row reads on into
  // the next one.
  static DateSource FromCells(const char* cells, long cellCount, long start) {
    return DateSource(cells, cellCount, start);
  }

  char CharAt(std::int16_t position) const {
    const long index = start + position;
    return index >= 0 && index < length ? text[index] : '\0';
  }
  // The `count` characters from `position` on into `out`, as CharAt reads them one by one.
  template <long count>
  void CopyFrom(std::int16_t position, char (&out)[count]) const {
    const long index = start + position;
    if (index >= 0 && position + count - 1 <= INT16_MAX) {
      std::memset(out, 0, count);  // a fixed size: a few stores
      const long available = index < length ? (length - index < count ? length - index : count) : 0;
      if constexpr (count >= 16 && count <= 32) {
        ::text::CopySmall(out, text + index, static_cast<std::size_t>(available));  // no call for a few bytes
      } else if (available > 0) {
        std::memcpy(out, text + index, static_cast<std::size_t>(available));
      }
      return;
    }
    for (long at = 0; at < count; ++at) out[at] = CharAt(static_cast<std::int16_t>(position + at));
  }

 private:
  DateSource(const char* characters, long count, long first) : text(characters), length(count), start(first) {}

  const char* text;
  long length;
  long start;
};

}  // namespace settings

#endif  // SETTINGS_DATE_SOURCE_H_
