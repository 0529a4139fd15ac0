#ifndef DUMP_FIELD_TEXT_H_
#define DUMP_FIELD_TEXT_H_

#include <string_view>

namespace dump {

// A field of a record without the blanks that fill it out to its width; empty for a blank field.
inline std::string_view WithoutFill(std::string_view field) {
  const auto last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : field.substr(0, last + 1);
}

}  // namespace dump

#endif  // DUMP_FIELD_TEXT_H_
