#include "dump/search_folding.h"

#include <gtest/gtest.h>

#include <string>

namespace dump {
namespace {

TEST(SearchFoldingTest, CapitalsAndAccentedLettersBecomeSmallBaseLetters) {
  std::string upperHalf;
  for (int byte = 0x80; byte <= 0xA7; ++byte) upperHalf += static_cast<char>(byte);
  std::string folded;
  AppendFolded(folded, "Az09 @[`{" + upperHalf + "\xE1\xC4");
  EXPECT_EQ(
      "az09 @[`{"
      "cueaaaaceeeiiiaa"      // 80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
      "e\x91\x91ooouuyou"     // 90: É æ Æ ô ö ò û ù ÿ Ö Ü: Æ as æ
      "\x9B\x9C\x9D\x9E\x9F"  // ¢ £ ¥ ₧ ƒ stay
      "aiounn\xA6\xA7"        // A0: á í ó ú ñ Ñ, then ª º, which stay
      "\xE1\xC4",             // ß and ─ stay
      folded);
}

TEST(SearchFoldingTest, FindsTextWithoutRegardToCaseOrAccents) {
  const struct {
    const char* text;
    const char* typed;
    bool holds;
  } cases[] = {
      {"Juan P\x82rez", "perez", true},  // Pérez
      {"juan perez", "P\x90REZ", true},  // PÉREZ
      {"Ib\xA0\xA4"
       "ez",
       "IBANEZ", true},  // Ibáñez: ñ is n
      {"Nu\xA4"
       "ez",
       "\xA5", true},  // Nuñez, Ñ
      {"Ca\x87"
       "a",
       "CA\x80"
       "A",
       true},  // caça, CAÇA
      {"P\x82rez", "peres", false},
      {"ab", "abc", false},  // longer than the text
      {"", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.typed);
    std::string needle, scratch;
    AppendFolded(needle, c.typed);
    EXPECT_EQ(c.holds, HoldsFolded(c.text, needle, scratch));
  }
}

}  // namespace
}  // namespace dump
