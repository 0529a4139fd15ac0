#ifndef SETTINGS_DATE_SOURCE_H_
#define SETTINGS_DATE_SOURCE_H_

#include <cstdint>
#include <string_view>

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

 private:
  DateSource(const char* characters, long count, long first) : text(characters), length(count), start(first) {}

  const char* text;
  long length;
  long start;
};

}  // namespace settings

#endif  // SETTINGS_DATE_SOURCE_H_
