/*
 * Runs ChooseCodeset over a table of settings, passed as plain arguments so that neither the
 * environment nor the installed locales affect the outcome. The rows cover a locale that was
 * taken, whose codeset comes back unchanged, and a failed setlocale, where the variables decide.
 */
#include "platform/locale_charset.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LocaleCharsetTest, LocaleOrTheEnvironmentNamesTheCodeset) {
  const struct {
    const char* name;
    const char* localeCodeset;  // null: setlocale failed
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"C", "ANSI_X3.4-1968", nullptr, nullptr, "C", "ANSI_X3.4-1968"},
      {"C.UTF-8", "UTF-8", nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {"an installed latin1 locale", "ISO-8859-1", nullptr, nullptr, "de_DE.ISO-8859-1", "ISO-8859-1"},
      {"uninstalled UTF-8 locale", nullptr, nullptr, nullptr, "eo_XX.UTF-8", "UTF-8"},
      {"uninstalled, utf8 in lower case", nullptr, nullptr, "de_DE.utf8", nullptr, "UTF-8"},
      {"uninstalled latin1 locale", nullptr, nullptr, nullptr, "de_DE.ISO-8859-1", "ANSI_X3.4-1968"},
      {"LC_ALL comes first", nullptr, "de_DE.ISO-8859-1", "eo_XX.UTF-8", "eo_XX.UTF-8", "ANSI_X3.4-1968"},
      {"LC_CTYPE before LANG", nullptr, nullptr, "eo_XX.UTF-8", "de_DE", "UTF-8"},
      {"an empty LC_ALL is not set", nullptr, "", nullptr, "eo_XX.UTF-8", "UTF-8"},
      {"nothing set", nullptr, nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row where lcAll names ISO-8859-1 shows the order: it yields ASCII though both other
    // variables name UTF-8.
    EXPECT_EQ(c.expected, ChooseCodeset(c.localeCodeset, c.lcAll, c.lcCtype, c.lang));
  }
}

}  // namespace
}  // namespace platform
