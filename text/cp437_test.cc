#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(DecodeUtf8Test, TakesWellFormedCharactersAndOneByteOfAnythingElse) {
  const struct {
    const char* name;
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
    EXPECT_EQ(c.taken, at);
  }
}

}  // namespace
}  // namespace text
