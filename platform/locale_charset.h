#ifndef PLATFORM_LOCALE_CHARSET_H_
#define PLATFORM_LOCALE_CHARSET_H_

#include <string>

#include "text/output_charset.h"

namespace platform {

// The codeset that output must take. `localeCodeset` is the codeset of the locale that setlocale
// made of the environment, or null when setlocale failed (a locale that is not installed); then
// the output is UTF-8 when the first of LC_ALL, LC_CTYPE and LANG that is set and not empty names
// UTF-8 ("UTF-8" or "utf8" in any case), as terminal multiplexers decide, and ASCII otherwise.
std::string ChooseCodeset(const char* localeCodeset, const char* lcAll, const char* lcCtype, const char* lang);

// The character set of the user's locale, for the consoles and the terminal alike: sets LC_CTYPE
// from the environment and asks ChooseCodeset.
text::OutputCharset LocaleCharset();

}  // namespace platform

#endif  // PLATFORM_LOCALE_CHARSET_H_
