#include "terminal/cell_rendering.h"

#include <gtest/gtest.h>

#include "terminal/sgr_rendition.h"

namespace terminal {
namespace {

// A row of four cells as a terminal showed them: a red A, a double-width character over cells 1
// and 2 (CP437 has no form of it: '?'), and a plain x.
ScreenImage CapturedRow() {
  ScreenImage image;
  image.columns = 4;
  image.rows = 1;
  image.cells = {{'A', 0x04}, {'?', 0x07}, {'?', 0x07}, {'x', 0x07}};
  image.terminalCells = {{"A", "\x1B[0;31m"}, {"\xE7\x95\x8C", "\x1B[0m"}, {"", "\x1B[0m"}, {"x", "\x1B[0m"}};
  return image;
}

TEST(CellRenderingTest, PutsBackTheTerminalsOwnCellsAndDrawsTheRestInTheCharset) {
  const ScreenImage captured = CapturedRow();
  const text::OutputCharset utf8 = text::OutputCharset::Utf8();
  const text::OutputCharset ascii = text::OutputCharset::Ascii();
  const struct {
    const char* why;
    ScreenCell cell;  // drawn into cell 0
    DrawnPart drawn;
    TerminalGlyphs glyphs;
    const text::OutputCharset* charset;
    std::string glyph, rendition;
    bool terminalGlyph;
  } cases[] = {
      {"back whole: the terminal's glyph and rendition",
       {'A', 0x04},
       DrawnPart::kWholeCells,
       TerminalGlyphs::kTakenBack,
       &utf8,
       "A",
       "\x1B[0;31m",
       true},
      {"back whole, outside UTF-8: the charset's form, the own rendition",
       {'A', 0x04},
       DrawnPart::kWholeCells,
       TerminalGlyphs::kNotTakenBack,
       &ascii,
       "A",
       "\x1B[0;31m",
       false},
      {"its character in another colour: the attribute's colours",
       {'A', 0x4F},
       DrawnPart::kWholeCells,
       TerminalGlyphs::kTakenBack,
       &utf8,
       "A",
       SgrForAttribute(0x4F),
       true},
      {"an attribute alone over it: the attribute's colours",
       {'A', 0x04},
       DrawnPart::kAttributesOnly,
       TerminalGlyphs::kTakenBack,
       &utf8,
       "A",
       SgrForAttribute(0x04),
       true},
      {"another character: its form",
       {0xC4, 0x4F},
       DrawnPart::kWholeCells,
       TerminalGlyphs::kTakenBack,
       &utf8,
       "\xE2\x94\x80",
       SgrForAttribute(0x4F),
       false},
      {"another character outside UTF-8",
       {0xC4, 0x4F},
       DrawnPart::kWholeCells,
       TerminalGlyphs::kNotTakenBack,
       &ascii,
       "-",
       SgrForAttribute(0x4F),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<ScreenCell> shown = captured.cells;
    shown[0] = c.cell;
    const CellRendering rendering =
        RenderCell(captured, shown, 0, 0, c.drawn, c.glyphs, LeftHalf::kNotJustDrawn, *c.charset);
    EXPECT_EQ(c.glyph, rendering.glyph);
    EXPECT_EQ(c.rendition, rendering.rendition);
    EXPECT_EQ(0, rendering.drawColumn);
    EXPECT_EQ(c.terminalGlyph, rendering.terminalGlyph);
  }
}

TEST(CellRenderingTest, DoubleWidthCharacterComesBackWhole) {
  const ScreenImage captured = CapturedRow();
  const text::OutputCharset utf8 = text::OutputCharset::Utf8();
  std::vector<ScreenCell> shown = captured.cells;
  const DrawnPart whole = DrawnPart::kWholeCells;
  const TerminalGlyphs takenBack = TerminalGlyphs::kTakenBack;

  // The left half drawn back: the whole character, and its right half then needs nothing.
  const CellRendering left = RenderCell(captured, shown, 1, 1, whole, takenBack, LeftHalf::kNotJustDrawn, utf8);
  EXPECT_EQ("\xE7\x95\x8C", left.glyph);
  ASSERT_EQ(LeftHalf::kJustDrawnWhole, LeftHalfAfter(captured, 1, 1, left));
  EXPECT_EQ("", RenderCell(captured, shown, 2, 2, whole, takenBack, LeftHalf::kJustDrawnWhole, utf8).glyph);

  // The right half alone, with the left half as it was: the whole character again, from the left.
  const CellRendering right = RenderCell(captured, shown, 2, 2, whole, takenBack, LeftHalf::kNotJustDrawn, utf8);
  EXPECT_EQ("\xE7\x95\x8C", right.glyph);
  EXPECT_EQ(1, right.drawColumn);
  EXPECT_EQ("\x1B[0m", right.rendition);
  EXPECT_EQ(LeftHalf::kNotJustDrawn, LeftHalfAfter(captured, 2, 2, right));

  // The right half alone, with a box still over the left half: a blank, in the right half's colours.
  shown[1] = {0xB3, 0x4F};
  const CellRendering blank = RenderCell(captured, shown, 2, 2, whole, takenBack, LeftHalf::kNotJustDrawn, utf8);
  EXPECT_EQ(" ", blank.glyph);
  EXPECT_EQ(2, blank.drawColumn);
  EXPECT_FALSE(blank.terminalGlyph);
}

}  // namespace
}  // namespace terminal
