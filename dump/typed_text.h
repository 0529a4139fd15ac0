#ifndef DUMP_TYPED_TEXT_H_
#define DUMP_TYPED_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/output_charset.h"

namespace dump {

// Whether a text typed on the command line could be taken into CP437.
enum class [[nodiscard]] TypedText : std::uint8_t{
    kTaken,        // the CP437 text holds it
    kNotInLocale,  // bytes that are no characters of the locale's set: typed in another one
    kNotInCp437,   // a character that code page 437 lacks, and that no letter of it stands for
};

// The CP437 text that `typed`, given in the character set of the user's locale, stands for,
// converted through Unicode. A letter that code page 437 lacks in this case (Á, Ó...) becomes its
// small letter, which it has, and a combining accent is dropped: searches ignore case and accents
// anyway. `cp437` holds what was taken up to the first character that could not be.
TypedText TypedTextToCp437(const text::OutputCharset& charset, std::string_view typed, std::string& cp437);

}  // namespace dump

#endif  // DUMP_TYPED_TEXT_H_
