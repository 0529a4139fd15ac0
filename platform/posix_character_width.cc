#include "platform/posix_character_width.h"

#include <wchar.h>

namespace platform {

PosixCharacterWidth::PosixCharacterWidth()
    : utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}

PosixCharacterWidth::~PosixCharacterWidth() {
  if (utf8 != static_cast<locale_t>(nullptr)) freelocale(utf8);
}

int PosixCharacterWidth::ColumnsOf(char32_t codePoint) const {
  // wcwidth has no form that takes a locale: the thread's is lent to it for this one call.
  const locale_t previous = utf8 != static_cast<locale_t>(nullptr) ? uselocale(utf8) : static_cast<locale_t>(nullptr);
  const int width = wcwidth(static_cast<wchar_t>(codePoint));
  if (previous != static_cast<locale_t>(nullptr)) (void)uselocale(previous);  // gives back what it had
  return width < 0 ? 1 : width;
}

}  // namespace platform
