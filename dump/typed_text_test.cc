/*
 * Runs TypedTextToCp437 over a table of typed texts in five character sets, and checks both the
 * result and the CP437 text it leaves, for the failures too.
 */
#include "dump/typed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dump {
namespace {

TEST(TypedTextTest, TakesTheCharactersOfTheLocalesSet) {
  const text::OutputCharset utf8 = text::OutputCharset::Utf8();
  const text::OutputCharset latin1 = text::OutputCharset::ForCodeset("ISO-8859-1");
  const text::OutputCharset latin9 = text::OutputCharset::ForCodeset("ISO-8859-15");
  const text::OutputCharset cp437 = text::OutputCharset::Cp437();
  const text::OutputCharset ascii = text::OutputCharset::ForCodeset("ANSI_X3.4-1968");
  // In the row of capitals, Á (U+00C1) has no CP437 byte, so its small letter U+00E1 is tried and
  // gives 0xA0.
  const struct {
    const char* name;
    // A reference, so the character sets above must outlive the table.
    const text::OutputCharset& charset;
    // A literal is split after a hex escape when the next letter is itself a hex digit: "\x91and"
    // would be read as the escape \x91a.
    std::string typed;
    TypedText taken;
    // On kNotInCp437 this is what came before the refused character, "Jo" for "João". On
    // kNotInLocale it is empty even for "a\xFF", since the whole text is decoded before a byte is
    // converted.
    std::string text;  // CP437
  } cases[] = {
      {"UTF-8", utf8,
       "Reuni\xC3\xB3n \xC3\x91"
       "and\xC3\xBA",
       TypedText::kTaken,
       "Reuni\xA2n \xA5"
       "and\xA3"},                                                                                 // ó Ñ ú
      {"UTF-8 box and Greek", utf8, "\xE2\x94\x80\xCE\xB1", TypedText::kTaken, "\xC4\xE0"},        // ─ α
      {"UTF-8 capitals the code page lacks", utf8, "\xC3\x81REA \xC3\x93SCAR", TypedText::kTaken,  // Á Ó
       "\xA0REA \xA2SCAR"},                                                                        // á ó
      {"UTF-8 with a combining accent", utf8, "Pe\xCC\x81rez", TypedText::kTaken, "Perez"},        // e U+0301
      {"UTF-8 without a CP437 byte", utf8, "\xE2\x82\xAC", TypedText::kNotInCp437, ""},            // €
      {"no UTF-8", utf8, "a\xFF", TypedText::kNotInLocale, ""},
      {"UTF-8 cut short", utf8, "P\xC3", TypedText::kNotInLocale, ""},
      {"ISO-8859-1", latin1, "Reuni\xF3n \xD1", TypedText::kTaken, "Reuni\xA2n \xA5"},
      {"ISO-8859-1 capitals the code page lacks", latin1,
       "IB\xC1\xD1"
       "EZ",
       TypedText::kTaken,
       "IB\xA0\xA5"
       "EZ"},                                                                                // IBÁÑEZ: á Ñ
      {"ISO-8859-1 without a CP437 byte", latin1, "Jo\xE3o", TypedText::kNotInCp437, "Jo"},  // ã
      {"ISO-8859-15 has the euro sign CP437 lacks", latin9, "\xA4", TypedText::kNotInCp437, ""},
      {"CP437 itself", cp437, "\xA2\xC4", TypedText::kTaken, "\xA2\xC4"},
      {"ASCII", ascii, "Juan 2:341/14", TypedText::kTaken, "Juan 2:341/14"},
      {"ASCII has nothing beyond it", ascii, "P\xC3\xA9rez", TypedText::kNotInLocale, ""},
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
