#include "text/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text {
namespace {

TEST(ConsoleTextTest, ConvertsByOriginAndCharacterSet) {
  const OutputCharset utf8 = OutputCharset::Utf8();
  const OutputCharset ascii = OutputCharset::Ascii();
  const OutputCharset latin1 = OutputCharset::ForCodeset("ISO-8859-1");
  const OutputCharset cp437 = OutputCharset::Cp437();
  const struct {
    const char* name;
    const OutputCharset& charset;
    ConsolePiece piece;
    std::string expected;
  } cases[] = {
      // The program's own text: CP437 becomes the locale's characters, the line end stays.
      {"program utf8", utf8, ProgramText("\xA0rea\n"), "\xC3\xA1rea\n"},  // área
      {"program ascii", ascii, ProgramText("\xA0rea despu\x82s \xA5\n"), "area despues N\n"},
      {"program latin1", latin1, ProgramText("\xA0rea\n"), "\xE1rea\n"},
      {"program cp437", cp437, ProgramText("despu\x82s\n"), "despu\x82s\n"},
      // A message's control bytes show as glyphs in UTF-8 and as '?' elsewhere; ESC never goes out,
      // nor, outside UTF-8, a byte of 0x80 to 0x9F (0x9B is CSI on some terminals).
      {"message utf8", utf8, MessageText("\x1B[2J\x7F\xC4\x9B"), "\xE2\x86\x90[2J\xE2\x8C\x82\xE2\x94\x80\xC2\xA2"},
      {"message ascii", ascii, MessageText("\x1B[2J\x7F\xC4\xCD\x9B\xE1\n"), "?[2J?-=???"},
      {"message latin1", latin1, MessageText("\x1B\x82\x9B\xC4\xE6"), "?\xE9\xA2-\xB5"},  // é ¢ ─ µ
      {"message cp437", cp437, MessageText("\x82\x9B\xA0\x1B"), "e?\xA0?"},
      // File names are already the locale's; only control characters are hidden, C1 included.
      {"name utf8", utf8, FileName("caf\xC3\xA9\x07 \xC2\x9B \x9B \xE2\x94.txt"), "caf\xC3\xA9? ? ? ??.txt"},
      {"name ascii", ascii, FileName("a\tb\x9B\xE9\x7F"), "a?b?\xE9?"},
      {"name latin1", latin1, FileName("\x85\xC2\x9B"), "?\xC2?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, ConsoleBytes(c.charset, "%s", {c.piece}));
  }
}

TEST(ConsoleTextTest, FillsEachPlaceholderInTurn) {
  const OutputCharset ascii = OutputCharset::Ascii();
  EXPECT_EQ("NOTICIA: Hola\n", ConsoleBytes(ascii, "%s: %s\n", {MessageText("NOTICIA"), MessageText("Hola")}));
  EXPECT_EQ("a  b", ConsoleBytes(ascii, "a %s b"));  // a missing piece leaves nothing
}

// The table gives a message's text the bytes of its MessageText piece, wherever its characters fall
// among the sixteen that are looked at together.
TEST(ConsoleTextTest, MessageTextFormsConvertAsThePieceDoes) {
  const OutputCharset utf8 = OutputCharset::Utf8();
  const OutputCharset ascii = OutputCharset::Ascii();
  const std::string sixteen(16, 'x');
  const struct {
    const char* name;
    const OutputCharset& charset;
    std::string text;
    std::string expected;
  } cases[] = {
      {"empty", utf8, "", ""},
      {"ASCII shorter than a block", utf8, "NOTICIA", "NOTICIA"},
      {"ASCII of a block", utf8, sixteen, sixteen},
      {"accent last of a block", utf8, std::string(15, 'x') + "\xA0", std::string(15, 'x') + "\xC3\xA1"},  // á
      {"accent first of the next", utf8, sixteen + "\xA0" + "b",
       sixteen + "\xC3\xA1"
                 "b"},
      {"accents only", utf8, "\x82\xA4\xA5", "\xC3\xA9\xC3\xB1\xC3\x91"},  // é ñ Ñ
      {"control bytes as glyphs", utf8, "a\x1B\x7F", "a\xE2\x86\x90\xE2\x8C\x82"},
      {"box lines in ASCII", ascii, sixteen + "\xCD\xC4" + sixteen + "\x1B", sixteen + "=-" + sixteen + "?"},
      {"a zero byte", ascii, std::string("a\0b", 3), "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MessageTextForms forms(c.charset);
    ASSERT_TRUE(forms.FitRoom());
    EXPECT_EQ(c.expected, ConsoleBytes(c.charset, "%s", {MessageText(c.text)}));
    // Inside a larger text, the bytes behind it are read and left out: accents, so that each would
    // show if it were taken. The output's room is what RoomFor asks for.
    const std::string inside = c.text + std::string(MessageTextForms::kReadPast, '\xA0');
    std::vector<char> outReadingPast(MessageTextForms::RoomFor(c.text.size()), '#');
    char* end = forms.ConvertReadingPast(std::string_view(inside.data(), c.text.size()), outReadingPast.data());
    EXPECT_EQ(c.expected, std::string(outReadingPast.data(), end));
  }
}

}  // namespace
}  // namespace text
