#ifndef PLATFORM_POSIX_CHARACTER_WIDTH_H_
#define PLATFORM_POSIX_CHARACTER_WIDTH_H_

#include <locale.h>

#include "platform/character_width.h"

namespace platform {

// The widths of the C library's UTF-8 tables (wcwidth in its C.UTF-8 locale), whatever the user's
// locale is; the calling thread's locale is the same after each call as before it.
class PosixCharacterWidth : public CharacterWidth {
 public:
  PosixCharacterWidth();
  ~PosixCharacterWidth() override;
  PosixCharacterWidth(const PosixCharacterWidth&) = delete;
  PosixCharacterWidth& operator=(const PosixCharacterWidth&) = delete;

  int ColumnsOf(char32_t codePoint) const override;

 private:
  locale_t utf8;  // null when the C library has no C.UTF-8: the thread's own locale counts then
};

}  // namespace platform

#endif  // PLATFORM_POSIX_CHARACTER_WIDTH_H_
