/*
 * Exercises the reading of top lines on strings built in memory. Two helpers build the right-hand
 * and left-hand forms, and tables of cases pass them, some damaged on purpose, to ReadTopLine,
 * IsTopLine and AreaEndingAt. The cases gather at the limits: widths of 78, 79, 255 and 256, areas
 * around 30 characters, and runs that reach the text's start. The areas returned are views, so
 * each table holds its lines as strings that outlive the checks.
 */
#include "editor_header/top_line.h"

#include <gtest/gtest.h>

#include <string>

namespace editor_header {
namespace {

// A top line with the area at the right: `width` line characters, the area ending at W-3, a blank
// before it and one at W-2.
std::string RightTopLine(const std::string& area, int width = 80, char line = '\xCD') {
  std::string text(static_cast<std::size_t>(width), line);
  text[static_cast<std::size_t>(width - 2)] = ' ';
  // With "NOTICIA" on 80 columns the area starts at 71 and ends at 77, between blanks at 70 and
  // 78. The area must be shorter than width - 2, or the index of the blank before it wraps around.
  const std::size_t start = static_cast<std::size_t>(width - 2) - area.size();
  text.replace(start, area.size(), area);
  // For an empty area this is W-3 itself, which is how the case without an area gets its blank
  // there.
  text[start - 1] = ' ';
  return text;
}

// The later versions' write template: "= AREA (address) ", then '=' up to `width`.
std::string LeftTopLine(const std::string& tag, int width = 79) {
  std::string text = "= " + tag + " ";
  // The tag may have at most width - 5 characters: a longer one leaves no '=' at W-2, and resize
  // would even cut the text.
  text.resize(static_cast<std::size_t>(width), '=');
  return text;
}

TEST(TopLineTest, ReadsTheFormsOfEveryFamily) {
  std::string mixedEnds = RightTopLine("NOTICIA");
  // Both ends are line characters, but the last must equal the first.
  mixedEnds.back() = '\xC4';
  std::string noBlank = RightTopLine("NOTICIA");
  // Column 78 is W-2 here: neither a blank nor '=', so neither form matches.
  noBlank[78] = 'x';
  // 46 characters: the first 16 are dropped, leaving 24 of the 'A's before LAST30.
  const std::string longTag = std::string(40, 'A') + "LAST30";
  const struct {
    const char* name;
    std::string line;
    bool isTopLine;
    TopLineFamily family;
    int width;
    std::string area;
    bool classic;
  } cases[] = {
      {"classic, double line", RightTopLine("NOTICIA"), true, TopLineFamily::kBoxLines, 80, "NOTICIA", true},
      {"classic, light line", RightTopLine("R34.CHARLA", 80, '\xC4'), true, TopLineFamily::kBoxLines, 80, "R34.CHARLA",
       true},
      {"79 columns", RightTopLine("NOTICIA", 79), true, TopLineFamily::kBoxLines, 79, "NOTICIA", false},
      {"96 columns, the area ending at 93", RightTopLine("NOTICIA", 96), true, TopLineFamily::kBoxLines, 96, "NOTICIA",
       false},
      {"255 columns", RightTopLine("X", 255), true, TopLineFamily::kBoxLines, 255, "X", false},
      {"256 columns", RightTopLine("X", 256), false, {}, 0, "", false},
      {"78 columns", RightTopLine("X", 78), false, {}, 0, "", false},
      {"one of each line character", mixedEnds, false, {}, 0, "", false},
      {"no blank before the last character", noBlank, false, {}, 0, "", false},
      {"a form feed first", "\x0C" + RightTopLine("NOTICIA"), true, TopLineFamily::kBoxLines, 80, "NOTICIA", true},
      {"two form feeds", "\x0C\x0C" + RightTopLine("NOTICIA", 79), false, {}, 0, "", false},
      {"a longer area keeps its last 30", RightTopLine(longTag), true, TopLineFamily::kBoxLines, 80,
       std::string(24, 'A') + "LAST30", true},
      {"a blank at W-3: no area", RightTopLine(""), true, TopLineFamily::kBoxLines, 80, "", true},
      {"a zero byte ends the area", RightTopLine(std::string("A\0BC", 4)), true, TopLineFamily::kBoxLines, 80, "BC",
       true},
      {"'=' with the area at the right", RightTopLine("NOTICIA", 79, '='), true, TopLineFamily::kEqualsRight, 79,
       "NOTICIA", false},
      {"the template", LeftTopLine("R34.CHARLA (2:341/14)"), true, TopLineFamily::kEqualsLeft, 79, "R34.CHARLA", false},
      {"the template, 80 columns", LeftTopLine("R34.CHARLA", 80), true, TopLineFamily::kEqualsLeft, 80, "R34.CHARLA",
       false},
      {"the template, a longer tag", LeftTopLine(longTag + " (1:2/3)"), true, TopLineFamily::kEqualsLeft, 79,
       std::string(24, 'A') + "LAST30", false},
      {"the template without a blank at 1", "==" + LeftTopLine("X").substr(2), false, {}, 0, "", false},
      {"a line of 79 '='", std::string(79, '='), false, {}, 0, "", false},
      {"a line of 80 box characters", std::string(80, '\xC4'), false, {}, 0, "", false},
      {"dashes", RightTopLine("NOTICIA", 79, '-'), false, {}, 0, "", false},
      {"empty", "", false, {}, 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TopLine top;
    // ReadTopLine fills `top` only on success, so a wrong answer stops the test before fields left
    // at their defaults are compared.
    ASSERT_EQ(c.isTopLine, ReadTopLine(c.line, TopLineFamily::kAny, top));
    EXPECT_EQ(c.isTopLine, IsTopLine(c.line));
    // The remaining columns of a rejected line's row are only fillers.
    if (!c.isTopLine) continue;
    EXPECT_EQ(c.family, top.family);
    EXPECT_EQ(c.width, top.width);
    EXPECT_EQ(c.area, top.area);
    EXPECT_EQ(c.classic, top.IsClassic());
  }
}

TEST(TopLineTest, OnceTheFamilyIsFixedOnlyItsLinesCount) {
  // The last two both begin with '=' and have 79 columns; what tells them apart is W-2, a blank in
  // one and '=' in the other.
  const std::string box = RightTopLine("A"), equalsRight = RightTopLine("A", 79, '='), template79 = LeftTopLine("A");
  const struct {
    TopLineFamily family;
    bool box, equalsRight, equalsLeft;
  } cases[] = {
      {TopLineFamily::kBoxLines, true, false, false},
      {TopLineFamily::kEqualsRight, false, true, false},
      {TopLineFamily::kEqualsLeft, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.family));
    TopLine top;
    EXPECT_EQ(c.box, ReadTopLine(box, c.family, top));
    EXPECT_EQ(c.equalsRight, ReadTopLine(equalsRight, c.family, top));
    EXPECT_EQ(c.equalsLeft, ReadTopLine(template79, c.family, top));
  }
}

TEST(TopLineTest, AreaEndingAtStopsAtBlanksZeroBytesAndTheTextsEnd) {
  const struct {
    // A string rather than a literal pointer, so that a zero byte inside counts as part of the
    // text.
    std::string text;
    int lastColumn;
    std::string area;
  } cases[] = {
      {"xx NOTICIA x", 9, "NOTICIA"},
      {"NOTICIA", 6, "NOTICIA"},  // up to the text's start
      {"NOTICIA ", 7, ""},        // a blank at the last column
      {"NOTICIA", 7, ""},         // past the text: a zero byte
      {"NOTICIA", -1, ""},
      {std::string(35, 'y'), 34, std::string(30, 'y')},
      // The 32 characters before the last column's end are looked at together.
      {std::string(40, 'y') + " " + std::string(29, 'z'), 69, std::string(29, 'z')},
      {std::string(40, 'y') + " " + std::string(30, 'z'), 70, std::string(30, 'z')},
      {std::string(40, 'y') + " " + std::string(31, 'z'), 71, std::string(30, 'z')},
      {std::string(40, 'y') + std::string("\0", 1) + "LINUX", 45, "LINUX"},
      {" " + std::string(31, 'z'), 31, std::string(30, 'z')},
      {std::string(31, 'z'), 30, std::string(30, 'z')},
  };
  // From a last column of 31 on, AreaBefore does the work; below that, a plain loop does. With 31
  // 'z' ending at 71, the 32 bytes looked at are 40 to 71 and the blank is the very first, so the
  // limit of 30 decides the start, not the blank.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.lastColumn));
    EXPECT_EQ(c.area, AreaEndingAt(c.text, c.lastColumn));
  }
}

}  // namespace
}  // namespace editor_header
