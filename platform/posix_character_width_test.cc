#include "platform/posix_character_width.h"

#include <gtest/gtest.h>
#include <locale.h>

namespace platform {
namespace {

// The test runs in the C locale, whose own tables know no character outside ASCII.
TEST(PosixCharacterWidthTest, CountsAsUtf8WhateverTheLocaleAndLeavesTheLocaleAlone) {
  const struct {
    char32_t codePoint;
    int columns;
    const char* why;
  } cases[] = {
      {U'a', 1, "ASCII"},
      {U'\u00F1', 1, "ñ"},
      {U'\u2500', 1, "a box line"},
      {U'\u4E2D', 2, "中 is wide"},
      {U'\u754C', 2, "界 is wide"},
      {U'\u0301', 0, "a combining acute accent"},
      {U'\u0007', 1, "a control character, which the tables do not count"},
  };
  const locale_t before = uselocale(static_cast<locale_t>(nullptr));
  const PosixCharacterWidth width;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.columns, width.ColumnsOf(c.codePoint));
    EXPECT_EQ(before, uselocale(static_cast<locale_t>(nullptr)));
  }
}

}  // namespace
}  // namespace platform
