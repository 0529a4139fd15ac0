#ifndef PLATFORM_CHARACTER_WIDTH_H_
#define PLATFORM_CHARACTER_WIDTH_H_

namespace platform {

// How many columns of a terminal a character takes.
struct CharacterWidth {
  virtual ~CharacterWidth() = default;
  // 0 for a combining character, 2 for a wide one, 1 for any other, one the tables do not know
  // included.
  virtual int ColumnsOf(char32_t codePoint) const = 0;
};

}  // namespace platform

#endif  // PLATFORM_CHARACTER_WIDTH_H_
