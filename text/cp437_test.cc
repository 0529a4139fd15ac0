/*
 * Checks the UTF-8 reader and the well-formedness test against tables of byte strings, one row per
 * case. The two tables share most kinds of malformed input, but differ on a character cut off by
 * the end: DecodeUtf8 must refuse it, while IsUtf8Start must accept it if its bytes so far can
 * begin a character.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(DecodeUtf8Test, TakesWellFormedCharactersAndOneByteOfAnythingElse) {
  const struct {
    const char* name;
    // A hex escape takes in every hex digit after it, so a literal is split where a letter such as
    // A follows one.
    std::string bytes;
    char32_t codePoint;
    std::size_t taken;
  } cases[] = {
      {"ASCII", "A", U'A', 1},
      {"two bytes", "\xC3\xA9", 0xE9, 2},              // é
      {"three bytes", "\xE2\x94\x80", 0x2500, 3},      // ─
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},  // an emoji
      {"a lone continuation byte", "\x80", 0xFFFD, 1},
      {"cut short", "\xE2\x94", 0xFFFD, 1},
      {"cut by another character",
       "\xE2"
       "A",
       0xFFFD, 1},
      {"overlong NUL", "\xC0\x80", 0xFFFD, 1},
      {"overlong control", "\xC0\x9F", 0xFFFD, 1},
      {"overlong three bytes", "\xE0\x80\x80", 0xFFFD, 1},
      {"a surrogate", "\xED\xA0\x80", 0xFFFD, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1},
      {"no lead byte at all", "\xFF", 0xFFFD, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t at = 0;
    EXPECT_EQ(c.codePoint, DecodeUtf8(c.bytes, at));
    // The count matters as much as the code point: a malformed lead must move `at` by one, not by
    // the length it announces.
    EXPECT_EQ(c.taken, at);
  }
}

TEST(IsUtf8StartTest, TakesWellFormedTextWhoseEndMayCutOffACharacter) {
  const struct {
    const char* name;
    // The row with a zero byte gives its length, 5, since a plain literal would end at that byte.
    std::string bytes;
    bool isUtf8;
  } cases[] = {
      {"empty", "", true},
      {"ASCII with control bytes", std::string("a\0\n\x1A\x7F", 5), true},
      {"every length", "\xC3\xB1 \xE2\x94\x80 \xF0\x9F\x98\x80", true},  // ñ ─ an emoji
      {"the edges of the ranges",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
      {"cut after its lead byte", "ab\xE2", true},
      {"cut after two of four bytes", "ab\xF0\x9F", true},
      {"cut after three of four bytes", "\xF4\x8F\xBF", true},
      {"a CP437 letter alone", "\xA0", false},  // á
      {"CP437 letters", "Mu\xA4oz", false},     // ñ before o
      {"a lead byte before ASCII", "\xC3Z", false},
      {"a continuation byte missing", "\xE2\x94Z", false},
      {"a stray continuation byte", "a\x80", false},
      {"overlong two bytes", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes, cut", "\xF0\x8F", false},
      {"a surrogate, cut", "\xED\xA0", false},
      {"past U+10FFFF, cut", "\xF4\x90", false},
      {"bytes that begin nothing", "\xF5\x80\x80\x80", false},
      {"0xFF", "\xFF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // F0 9F passes because 9F lies in 90..BF, the range after F0, and the end comes next; F0 8F
    // fails on its second byte before the end is reached.
    EXPECT_EQ(c.isUtf8, IsUtf8Start(c.bytes));
  }
}

}  // namespace
}  // namespace text
