#ifndef TESTING_FIXED_CHARACTER_WIDTH_H_
#define TESTING_FIXED_CHARACTER_WIDTH_H_

#include <initializer_list>
#include <map>
#include <utility>

#include "platform/character_width.h"

namespace platform {

// Character widths from a table that the test gives; every character it leaves out takes 1 column.
class FixedCharacterWidth : public CharacterWidth {
 public:
  FixedCharacterWidth(std::initializer_list<std::pair<const char32_t, int>> widths) : table(widths) {}

  int ColumnsOf(char32_t codePoint) const override {
    const auto found = table.find(codePoint);
    return found == table.end() ? 1 : found->second;
  }

 private:
  std::map<char32_t, int> table;
};

}  // namespace platform

#endif  // TESTING_FIXED_CHARACTER_WIDTH_H_
