#include "terminal/tmux_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/fixed_character_width.h"
#include "testing/scripted_process_runner.h"

namespace terminal {
namespace {

// The widths tmux counts for the characters of these tests: 中 and 界 are wide, U+0301 combines.
const platform::FixedCharacterWidth kWidths{{U'\u4E2D', 2}, {U'\u754C', 2}, {U'\u0301', 0}};

std::string Characters(const ScreenImage& image, int row) {
  std::string text;
  for (int column = 0; column < image.columns; ++column) {
    text += static_cast<char>(image.cells[static_cast<std::size_t>(row * image.columns + column)].character);
  }
  return text;
}

unsigned char Attribute(const ScreenImage& image, int column, int row) {
  return image.cells[static_cast<std::size_t>(row * image.columns + column)].attribute;
}

const TerminalCell& Terminal(const ScreenImage& image, int column, int row) {
  return image.terminalCells[static_cast<std::size_t>(row * image.columns + column)];
}

TEST(ParseTmuxCaptureTest, AttributesCarryFromOneLineIntoTheNext) {
  const ScreenImage image = ParseTmuxCapture("\x1B[1m\x1B[31m\x1B[44mAB\nCD\x1B[0mE\n", 4, 3, kWidths);
  ASSERT_EQ(4, image.columns);
  ASSERT_EQ(3, image.rows);
  EXPECT_EQ("AB  ", Characters(image, 0));
  EXPECT_EQ("CDE ", Characters(image, 1));
  EXPECT_EQ("    ", Characters(image, 2));  // rows the output leaves out are blank
  EXPECT_EQ(0x1C, Attribute(image, 1, 0));  // light red on blue
  EXPECT_EQ(0x1C, Attribute(image, 0, 1));  // still so on the next line
  EXPECT_EQ(0x07, Attribute(image, 2, 1));  // after the reset
  EXPECT_EQ(0x07, Attribute(image, 3, 0));  // past the line's end: the defaults
  EXPECT_EQ("\x1B[0;1;31;44m", Terminal(image, 0, 1).rendition);
  EXPECT_EQ("C", Terminal(image, 0, 1).glyph);
  EXPECT_EQ("\x1B[0m", Terminal(image, 3, 1).rendition);
}

TEST(ParseTmuxCaptureTest, CharactersBecomeCp437OrQuestionMarks) {
  const struct {
    const char* line;
    const char* cp437;  // the row's character bytes
    const char* why;
  } cases[] = {
      {"Espa\xC3\xB1"
       "a",
       "Espa\xA4"
       "a ",
       "ñ is 0xA4"},
      {"\xE2\x94\x8C\xE2\x94\x80\xE2\x98\xBA", "\xDA\xC4\x01    ", "box lines, and the glyph of 0x01"},
      {"\xC5\x82x", "?x     ", "ł has no CP437 form"},
      {"\xE4\xB8\xAD"
       "b",
       "??b    ", "a wide character takes two cells"},
      {"e\xCC\x81z", "?z     ", "a combining accent joins its letter"},
      {"\xCC\x81z", "z      ", "a combining accent with no letter before it"},
      {"a\xFF"
       "b",
       "a?b    ", "a byte that is no UTF-8"},
      {"abcdefghij", "abcdefg", "a line longer than the pane"},
      {"\x1B]8;;http://x\x1B\\ab\x1B]8;;\a!", "ab!    ", "hyperlinks draw nothing"},
      {"\x1B(Ba\x1B[2Jb\x1B[?25lc\x1B[>4;1md", "abcd   ", "escapes other than SGR"},
      {"a\tb\rc", "abc    ", "control characters take no cell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.cp437, Characters(ParseTmuxCapture(c.line, 7, 1, kWidths), 0));
  }
}

TEST(ParseTmuxCaptureTest, KeepsTheTerminalsOwnCharactersToPutThemBack) {
  const ScreenImage image = ParseTmuxCapture(
      "\x1B[38;5;200m\xE4\xB8\xAD"
      "e\xCC\x81",
      4, 1, kWidths);
  ASSERT_EQ(4u, image.terminalCells.size());
  EXPECT_EQ("\xE4\xB8\xAD", Terminal(image, 0, 0).glyph);
  EXPECT_EQ("", Terminal(image, 1, 0).glyph);  // the right half of the wide character
  EXPECT_EQ("e\xCC\x81", Terminal(image, 2, 0).glyph);
  EXPECT_EQ("\x1B[0;38;5;200m", Terminal(image, 1, 0).rendition);
  EXPECT_EQ(0x0D, Attribute(image, 1, 0));  // both halves in the nearest PC colour
}

TEST(ParseTmuxCaptureTest, OutputBeyondThePaneIsIgnored) {
  const ScreenImage image = ParseTmuxCapture("one\ntwo\nthree\n", 5, 2, kWidths);
  EXPECT_EQ("one  ", Characters(image, 0));
  EXPECT_EQ("two  ", Characters(image, 1));
  EXPECT_EQ(10u, image.cells.size());
}

// The output cut at every length, as a tmux that was stopped part-way would leave it: the picture
// keeps its size, and every row that came whole reads as in the whole output.
TEST(ParseTmuxCaptureTest, OutputCutAnywhereKeepsTheRowsThatCameWhole) {
  const std::string output =
      "\x1B[1m\x1B[31m\x1B[44mAre\xCC\x81"
      "a \xE7\x95\x8C\n"  // bold red on blue, a combining accent, a wide one
      "\x1B[0m\xE2\x94\x80\xE2\x95\x90 \x1B[38;5;200mX\x1B[48;2;1;2;3mY\n"  // box lines, 256 and true colours
      "\x1B[7mrev\x1B[27m plain\n"
      "last";
  const ScreenImage whole = ParseTmuxCapture(output, 8, 5, kWidths);
  for (std::size_t length = 0; length <= output.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string_view cut = std::string_view(output).substr(0, length);
    const ScreenImage image = ParseTmuxCapture(cut, 8, 5, kWidths);
    ASSERT_EQ(40u, image.cells.size());
    ASSERT_EQ(40u, image.terminalCells.size());
    const int wholeRows = static_cast<int>(std::count(cut.begin(), cut.end(), '\n'));
    for (int row = 0; row < wholeRows; ++row) {
      EXPECT_EQ(Characters(whole, row), Characters(image, row));
      for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(Attribute(whole, column, row), Attribute(image, column, row));
        EXPECT_EQ(Terminal(whole, column, row).glyph, Terminal(image, column, row).glyph);
        EXPECT_EQ(Terminal(whole, column, row).rendition, Terminal(image, column, row).rendition);
      }
    }
  }
}

TEST(ParseTmuxCaptureTest, KeepsNoControlOrBrokenCharacterToPutBack) {
  // Bytes that are no UTF-8, and C1 controls written as UTF-8, which a terminal may take for CSI.
  const ScreenImage image = ParseTmuxCapture(
      "a\x9B"
      "b\xC2\x9B"
      "c\xE2\x94\n",
      6, 1, kWidths);
  EXPECT_EQ("a?bc??", Characters(image, 0));
  EXPECT_EQ("?", Terminal(image, 1, 0).glyph);  // the byte 9B
  EXPECT_EQ("c", Terminal(image, 3, 0).glyph);  // U+009B left no cell
  EXPECT_EQ("?", Terminal(image, 4, 0).glyph);  // E2 94, cut short: two bytes that are no character
  EXPECT_EQ("?", Terminal(image, 5, 0).glyph);
}

const char kSizeCommand[] = "tmux -u display-message -p -t %7 #{pane_width} #{pane_height}";
const char kCellsCommand[] = "tmux -u capture-pane -p -e -N -t %7";

TEST(CaptureTmuxPaneTest, AsksTheClientForThePanesSizeAndCells) {
  platform::ScriptedProcessRunner tmux;
  tmux.Answer(kSizeCommand, "3 2\n");
  tmux.Answer(kCellsCommand, "\x1B[31mab\nc\n");
  ScreenImage image;
  ASSERT_TRUE(CaptureTmuxPane("%7", tmux, kWidths, image));
  EXPECT_EQ((std::vector<std::string>{kSizeCommand, kCellsCommand}), tmux.Runs());
  EXPECT_EQ(3, image.columns);
  EXPECT_EQ(2, image.rows);
  EXPECT_EQ("ab ", Characters(image, 0));
  EXPECT_EQ("c  ", Characters(image, 1));
  EXPECT_EQ(0x04, Attribute(image, 0, 1));  // red, carried into the next line
  EXPECT_TRUE(image.terminalDecodesUtf8);
}

TEST(CaptureTmuxPaneTest, NoPictureWhenTmuxFailsOrGivesNoSensibleSize) {
  const struct {
    const char* size;  // display-message's output
    platform::ProgramRun sizeRun, cellsRun;
    const char* why;
  } cases[] = {
      {"80 25\n", platform::ProgramRun::kFailed, platform::ProgramRun::kSucceeded, "display-message fails"},
      {"80 25\n", platform::ProgramRun::kTimedOut, platform::ProgramRun::kSucceeded, "a server that hangs"},
      {"80 25\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kFailed, "capture-pane fails"},
      {"80 25\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kNotStarted, "no process for it"},
      {"0 25\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kSucceeded, "no columns"},
      {"80 0\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kSucceeded, "no rows"},
      {"10001 25\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kSucceeded, "too wide"},
      {"80 10001\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kSucceeded, "too high"},
      {"80\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kSucceeded, "one number"},
      {"#{pane_width} #{pane_height}\n", platform::ProgramRun::kSucceeded, platform::ProgramRun::kSucceeded,
       "a tmux that knows no such formats"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    platform::ScriptedProcessRunner tmux;
    tmux.Answer(kSizeCommand, c.size, c.sizeRun);
    tmux.Answer(kCellsCommand, "abc\n", c.cellsRun);
    ScreenImage image;
    image.columns = 7;
    EXPECT_FALSE(CaptureTmuxPane("%7", tmux, kWidths, image));
    EXPECT_EQ(7, image.columns);  // left alone
  }
}

}  // namespace
}  // namespace terminal
