#ifndef DUMP_FIELD_TEXT_H_
#define DUMP_FIELD_TEXT_H_

#include <cstdint>
#include <cstring>
#include <string_view>

namespace dump {

// A field of a record without the blanks that fill it out to its width; empty for a blank field.
// Eight blanks at a time, since most of a field is often fill.
inline std::string_view WithoutFill(std::string_view field) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
  std::size_t length = field.size();
  for (std::uint64_t word = 0; length >= sizeof word; length -= sizeof word) {
    std::memcpy(&word, field.data() + length - sizeof word, sizeof word);
    if (word != kEightBlanks) break;
  }
  while (length > 0 && field[length - 1] == ' ') --length;
  return field.substr(0, length);
}

}  // namespace dump

#endif  // DUMP_FIELD_TEXT_H_
