#include "text/output_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"

namespace text {
namespace {

TEST(OutputCharsetTest, CodesetNamesChooseTheForms) {
  const struct {
    const char* codeset;
    bool isUtf8;
    std::string accent;  // 0xA2, ó
    std::string line;    // 0xC4, ─
    std::string alpha;   // 0xE0, α
  } cases[] = {
      {"UTF-8", true, "\xC3\xB3", "\xE2\x94\x80", "\xCE\xB1"},
      {"utf8", true, "\xC3\xB3", "\xE2\x94\x80", "\xCE\xB1"},
      {"ANSI_X3.4-1968", false, "o", "-", "?"},  // the C locale
      {"ISO-8859-1", false, "\xF3", "-", "?"},
      {"ISO-8859-7", false, "o", "-", "\xE1"},  // Greek has α but no ó
      {"KOI8-R", false, "o", "-", "?"},         // its ─ is 0x80, a C1 byte
      {"ISO-2022-JP", false, "o", "-", "?"},    // its α needs escape sequences
      {"IBM437", false, "\xA2", "\xC4", "\xE0"},
      {"NO-SUCH-CHARSET", false, "o", "-", "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    const OutputCharset charset = OutputCharset::ForCodeset(c.codeset);
    EXPECT_EQ(c.isUtf8, charset.IsUtf8());
    EXPECT_EQ(c.accent, charset.OutsideForm(0xA2));
    EXPECT_EQ(c.line, charset.OutsideForm(0xC4));
    EXPECT_EQ(c.alpha, charset.OutsideForm(0xE0));
    EXPECT_EQ(c.accent, charset.ProgramForm(0xA2));
    EXPECT_EQ("\n", charset.ProgramForm('\n'));  // the program's line ends stay
  }
}

TEST(OutputCharsetTest, AsciiKeepsBaseLettersAndBoxLines) {
  const OutputCharset ascii = OutputCharset::Ascii();
  std::string letters;
  for (const unsigned char byte : {0x80, 0x81, 0x82, 0x87, 0x8E, 0x90, 0x99, 0x9A, 0xA0, 0xA1, 0xA3, 0xA4, 0xA5}) {
    letters += ascii.OutsideForm(byte);
  }
  EXPECT_EQ("CuecAEOUaiunN", letters);  // Ç ü é ç Ä É Ö Ü á í ú ñ Ñ
  std::string box;
  for (const unsigned char byte : {0xDA, 0xC4, 0xBF, 0xB3, 0xC9, 0xCD, 0xBA, 0xC5, 0xB0, 0xDB}) {
    box += ascii.OutsideForm(byte);
  }
  EXPECT_EQ("+-+|+=|+??", box);             // ┌─┐│╔═║┼ and the shades ░█, which have no look
  EXPECT_EQ("?", ascii.OutsideForm(0xE1));  // ß is no accented letter
  EXPECT_EQ(" ", ascii.OutsideForm(0x00));  // the PC shows the zero byte as a blank
  EXPECT_EQ("?", ascii.OutsideForm(0x01));
}

TEST(OutputCharsetTest, OutsideFormsNeverHoldAControl) {
  for (const char* codeset :
       {"UTF-8", "ANSI_X3.4-1968", "IBM437", "ISO-8859-1", "KOI8-R", "CP1252", "GB18030", "ISO-2022-JP"}) {
    SCOPED_TRACE(codeset);
    const OutputCharset charset = OutputCharset::ForCodeset(codeset);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string_view form = charset.OutsideForm(static_cast<unsigned char>(byte));
      ASSERT_FALSE(form.empty()) << byte;
      if (charset.IsUtf8()) {
        std::size_t at = 0;
        EXPECT_EQ(Cp437ToUnicode(static_cast<unsigned char>(byte)), DecodeUtf8(form, at)) << byte;  // its glyph
        EXPECT_EQ(form.size(), at);
        continue;
      }
      for (const char c : form) EXPECT_FALSE(IsControlByte(static_cast<unsigned char>(c), false)) << byte;
    }
  }
}

TEST(OutputCharsetTest, DecodesTextTypedInTheSet) {
  const struct {
    const char* codeset;
    std::string typed;
    bool decoded;
    std::u32string codePoints;
  } cases[] = {
      {"UTF-8", "P\xC3\xA9rez \xE2\x82\xAC", true, U"P\u00E9rez \u20AC"},  // é €
      {"UTF-8", "P\xC3", false, U""},                                      // cut short
      {"UTF-8", "\xC0\xAF", false, U""},                                   // an overlong '/'
      {"ISO-8859-1",
       "IB\xC1\xD1"
       "EZ",
       true, U"IB\u00C1\u00D1EZ"},               // Á Ñ
      {"ISO-8859-15", "\xA4", true, U"\u20AC"},  // €
      {"ANSI_X3.4-1968", "Juan", true, U"Juan"},
      {"ANSI_X3.4-1968", "P\xC3\xA9rez", false, U""},  // UTF-8 typed in the C locale
      {"NO-SUCH-CHARSET", "P\xE9rez", false, U""},     // taken as ASCII, as for the output
      {"IBM437", "\xA2\xC4", true, U"\u00F3\u2500"},   // ó ─
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset + (": " + c.typed));
    const OutputCharset charset = OutputCharset::ForCodeset(c.codeset);
    EXPECT_EQ(c.codeset, charset.Name());  // as the locale gives it, for the messages that name it
    std::u32string codePoints;
    EXPECT_EQ(c.decoded, charset.Decode(c.typed, codePoints));
    if (c.decoded) {
      EXPECT_EQ(c.codePoints, codePoints);
    }
  }
}

}  // namespace
}  // namespace text
