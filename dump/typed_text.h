#ifndef DUMP_TYPED_TEXT_H_
#define DUMP_TYPED_TEXT_H_

#include <string>
#include <string_view>

#include "text/output_charset.h"

namespace dump {

// The CP437 text that `typed`, given in the character set of the user's locale, stands for: each
// character becomes the CP437 byte that the console shows in that form, so that what the user sees
// printed is what he types. ASCII stays itself. In UTF-8, a capital letter that code page 437
// lacks (Á, Ó...) becomes its small letter, which it has: the text is matched without regard to
// case anyway. False, `cp437` holding what was taken, when a character has no CP437 byte.
bool TypedTextToCp437(const text::OutputCharset& charset, std::string_view typed, std::string& cp437);

}  // namespace dump

#endif  // DUMP_TYPED_TEXT_H_
