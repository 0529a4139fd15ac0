#include "platform/locale_charset.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>

#include <cstdlib>

namespace platform {
namespace {

constexpr char kAsciiCodeset[] = "ANSI_X3.4-1968";  // what the C locale calls ASCII

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::string ChooseCodeset(const char* localeCodeset, const char* lcAll, const char* lcCtype, const char* lang) {
  if (localeCodeset != nullptr) return localeCodeset;
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (!IsSet(value)) continue;
    // Only the first that is set counts, as it is the one the C library tried.
    return strcasestr(value, "UTF-8") != nullptr || strcasestr(value, "UTF8") != nullptr ? "UTF-8" : kAsciiCodeset;
  }
  return kAsciiCodeset;
}

text::OutputCharset LocaleCharset() {
  // Only the character set matters; numbers and messages stay as the programs write them.
  const bool localeTaken = ::setlocale(LC_CTYPE, "") != nullptr;
  return text::OutputCharset::ForCodeset(ChooseCodeset(localeTaken ? ::nl_langinfo(CODESET) : nullptr,
                                                       std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                       std::getenv("LANG")));
}

}  // namespace platform
