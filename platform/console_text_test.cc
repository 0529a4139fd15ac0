#include "platform/console_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ConsoleTextTest, ConvertsByOriginAndLocale) {
  const struct {
    const char* name;
    bool isUtf8;
    ConsolePiece piece;
    std::string expected;
  } cases[] = {
      // The program's own text: CP437 becomes UTF-8, the line end stays.
      {"program utf8", true, ProgramText("\xA0rea\n"), "\xC3\xA1rea\n"},  // área
      {"program C", false, ProgramText("\xA0rea\n"), "\xA0rea\n"},
      // A message's control bytes show as glyphs, or as '?' outside UTF-8; ESC never goes out raw.
      {"message utf8", true, MessageText("\x1B[2J\x7F\xC4"), "\xE2\x86\x90[2J\xE2\x8C\x82\xE2\x94\x80"},  // ←[2J⌂─
      {"message C", false, MessageText("\x1B[2J\x7F\xC4\n"), "?[2J?\xC4?"},
      // File names are already the locale's; only control bytes are hidden.
      {"name utf8", true, FileName("caf\xC3\xA9\x07.txt"), "caf\xC3\xA9?.txt"},
      {"name C", false, FileName("a\tb"), "a?b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, ConsoleBytes(c.isUtf8, "%s", {c.piece}));
  }
}

TEST(ConsoleTextTest, FillsEachPlaceholderInTurn) {
  EXPECT_EQ("NOTICIA: Hola\n", ConsoleBytes(false, "%s: %s\n", {MessageText("NOTICIA"), MessageText("Hola")}));
  EXPECT_EQ("a  b", ConsoleBytes(false, "a %s b"));  // a missing piece leaves nothing
}

}  // namespace
}  // namespace platform
