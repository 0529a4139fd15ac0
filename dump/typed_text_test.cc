#include "dump/typed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dump {
namespace {

TEST(TypedTextTest, TakesTheCharactersOfTheLocalesSet) {
  const text::OutputCharset utf8 = text::OutputCharset::Utf8();
  const text::OutputCharset latin1 = text::OutputCharset::ForCodeset("ISO-8859-1");
  const text::OutputCharset cp437 = text::OutputCharset::Cp437();
  const text::OutputCharset ascii = text::OutputCharset::Ascii();
  const struct {
    const char* name;
    const text::OutputCharset& charset;
    std::string typed;
    bool taken;
    std::string text;  // CP437
  } cases[] = {
      {"UTF-8", utf8,
       "Reuni\xC3\xB3n \xC3\x91"
       "and\xC3\xBA",
       true,
       "Reuni\xA2n \xA5"
       "and\xA3"},                                                                                         // ó Ñ ú
      {"UTF-8 box and Greek", utf8, "\xE2\x94\x80\xCE\xB1", true, "\xC4\xE0"},                             // ─ α
      {"UTF-8 capitals the code page lacks", utf8, "\xC3\x81REA \xC3\x93SCAR", true, "\xA0REA \xA2SCAR"},  // Á Ó
      {"UTF-8 without a CP437 byte", utf8, "\xE2\x82\xAC", false, ""},                                     // €
      {"no UTF-8", utf8, "a\xFF", false, "a"},
      {"ISO-8859-1", latin1, "Reuni\xF3n \xD1", true, "Reuni\xA2n \xA5"},
      {"ISO-8859-1 without a CP437 byte", latin1, "\xC1", false, ""},  // Á
      {"CP437 itself", cp437, "\xA2\xC4", true, "\xA2\xC4"},
      {"ASCII", ascii, "Juan 2:341/14", true, "Juan 2:341/14"},
      {"ASCII has nothing beyond it", ascii, "P\xC3\xA9rez", false, "P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    EXPECT_EQ(c.taken, TypedTextToCp437(c.charset, c.typed, text));
    EXPECT_EQ(c.text, text);
  }
}

}  // namespace
}  // namespace dump
