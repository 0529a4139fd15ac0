#include "terminal/tty_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/tmux_capture.h"
#include "testing/fixed_character_width.h"
#include "testing/memory_terminal_device.h"

namespace terminal {
namespace {

const platform::FixedCharacterWidth kWidths{{U'\u4E2D', 2}};  // 中 is wide

// Every draw keeps the terminal's cursor position and rendition, and puts them back at its end.
const std::string kSaveCursor =
    "\x1B"
    "7";
const std::string kRestoreCursor =
    "\x1B"
    "8";

// The screen's device keeps what it is given, so a test sees every byte the screen sends.
class TtyScreenTest : public ::testing::Test {
 protected:
  std::string Sent() { return device.TakeOutput(); }

  platform::MemoryTerminalDevice device;
};

TEST_F(TtyScreenTest, DrawsCp437AsUnicodeAndAttributesAsSgr) {
  TtyScreen screen(ScreenImage::Blank(10, 3), device, text::OutputCharset::Utf8());
  const std::vector<ScreenCell> cells = {{0xDA, 0x4F}, {0xC4, 0x4F}, {'A', 0x07}, {0x00, 0x07}, {0x01, 0x07}};
  screen.DrawCells(2, 1, cells.data(), 5);
  EXPECT_EQ(kSaveCursor +
                "\x1B[2;3H"                                // row 1, column 2, counted from 1
                "\x1B[0;1;37;41m\xE2\x94\x8C\xE2\x94\x80"  // ┌─ in bright white on red
                "\x1B[0;37;40mA \xE2\x98\xBA" +            // the zero byte as a blank, 0x01 as its face
                kRestoreCursor,
            Sent());
  EXPECT_TRUE(screen.CellAt(2, 1) == (ScreenCell{0xDA, 0x4F}));
  EXPECT_TRUE(screen.CellAt(7, 1) == ScreenCell{});
}

TEST_F(TtyScreenTest, InAsciiSendsBaseLettersAndAsciiLinesAndNoControls) {
  TtyScreen screen(ScreenImage::Blank(10, 1), device, text::OutputCharset::Ascii());
  const std::vector<ScreenCell> cells = {{0xDA, 0x07}, {0xC4, 0x07}, {0xB3, 0x07}, {0xA4, 0x07},
                                         {0x1B, 0x07}, {0x9B, 0x07}, {0x7F, 0x07}};
  screen.DrawCells(0, 0, cells.data(), 7);
  EXPECT_EQ(kSaveCursor + "\x1B[1;1H\x1B[0;37;40m+-|n???" + kRestoreCursor, Sent());
}

TEST_F(TtyScreenTest, NothingIsSentForCellsOutsideTheScreen) {
  TtyScreen screen(ScreenImage::Blank(3, 2), device, text::OutputCharset::Utf8());
  const std::vector<ScreenCell> cells(5, ScreenCell{'x', 0x07});
  screen.DrawCells(-1, 2, cells.data(), 5);  // below the last row
  EXPECT_EQ("", Sent());
  screen.DrawCells(-1, 0, cells.data(), 5);
  EXPECT_EQ(kSaveCursor + "\x1B[1;1H\x1B[0;37;40mxxx" + kRestoreCursor, Sent());
  EXPECT_TRUE(screen.CellAt(3, 0) == (ScreenCell{0, 0}));
  EXPECT_TRUE(screen.CellAt(0, -1) == (ScreenCell{0, 0}));
}

TEST_F(TtyScreenTest, CellsDrawnBackShowTheTerminalsOwnCharactersAndRenditions) {
  // ł and a wide character in a 256-colour pink, then a default blank.
  TtyScreen screen(ParseTmuxCapture("\x1B[38;5;200m\xC5\x82\xE4\xB8\xAD\x1B[0m ", 4, 1, kWidths), device,
                   text::OutputCharset::Utf8());
  std::vector<ScreenCell> cells;
  for (int column = 0; column < 4; ++column) cells.push_back(screen.CellAt(column, 0));
  screen.DrawCells(0, 0, cells.data(), 4);
  EXPECT_EQ(kSaveCursor +
                "\x1B[1;1H\x1B[0;38;5;200m\xC5\x82"  // ł, not its '?'
                "\x1B[1;2H\xE4\xB8\xAD"              // placed afresh after a character of the terminal's own
                "\x1B[1;4H\x1B[0m " +                // the right half went out with the left
                kRestoreCursor,
            Sent());

  // The shadow keeps the characters and shows its own colours, even over a cell that has them.
  screen.SetAttributes(0, 0, 0x07, 4);
  EXPECT_EQ(kSaveCursor + "\x1B[1;1H\x1B[0;37;40m\xC5\x82\x1B[1;2H\xE4\xB8\xAD\x1B[1;4H " + kRestoreCursor, Sent());
  EXPECT_TRUE(screen.CellAt(0, 0) == (ScreenCell{'?', 0x07}));

  // A cell the box wrote over shows the box's character, not the terminal's.
  const ScreenCell frame{0xB3, 0x4F};
  screen.DrawCells(2, 0, &frame, 1);
  EXPECT_EQ(kSaveCursor + "\x1B[1;3H\x1B[0;1;37;41m\xE2\x94\x82" + kRestoreCursor, Sent());
}

TEST_F(TtyScreenTest, OutsideUtf8CellsDrawnBackKeepTheTerminalsRenditions) {
  // ł in a 256-colour pink, an 'a', and a blank in the terminal's default colours.
  ScreenImage image = ParseTmuxCapture(
      "\x1B[38;5;200m\xC5\x82"
      "a\x1B[0m ",
      3, 1, kWidths);
  for (const bool decodesUtf8 : {true, false}) {
    SCOPED_TRACE(decodesUtf8 ? "a terminal that decodes UTF-8" : "one that does not");
    image.terminalDecodesUtf8 = decodesUtf8;
    TtyScreen screen(image, device, text::OutputCharset::Ascii());
    std::vector<ScreenCell> cells;
    for (int column = 0; column < 3; ++column) cells.push_back(screen.CellAt(column, 0));
    screen.DrawCells(0, 0, cells.data(), 3);
    // Where the terminal cannot take ł back, its CP437 stand-in shows, but the colours are its own.
    EXPECT_EQ(kSaveCursor +
                  (decodesUtf8 ? "\x1B[1;1H\x1B[0;38;5;200m\xC5\x82\x1B[1;2Ha\x1B[1;3H\x1B[0m "
                               : "\x1B[1;1H\x1B[0;38;5;200m?a\x1B[0m ") +
                  kRestoreCursor,
              Sent());
  }
}

TEST_F(TtyScreenTest, RightHalfOfAWideCharacterIsPutBackWithItsLeftHalf) {
  TtyScreen screen(ParseTmuxCapture("a\xE4\xB8\xAD"
                                    "b",
                                    4, 1, kWidths),
                   device, text::OutputCharset::Utf8());  // 中 in columns 1 and 2
  const ScreenCell saved = screen.CellAt(2, 0);
  const ScreenCell frame{0xB3, 0x4F};
  screen.DrawCells(2, 0, &frame, 1);  // the terminal blanks the left half too
  (void)Sent();
  screen.DrawCells(2, 0, &saved, 1);
  EXPECT_EQ(kSaveCursor + "\x1B[1;2H\x1B[0m\xE4\xB8\xAD" + kRestoreCursor, Sent());

  // With the left half drawn over, the right half alone can only be a blank.
  screen.DrawCells(1, 0, &frame, 1);
  (void)Sent();
  screen.SetAttributes(2, 0, 0x07, 1);
  EXPECT_EQ(kSaveCursor + "\x1B[1;3H\x1B[0;37;40m " + kRestoreCursor, Sent());
}

TEST_F(TtyScreenTest, CursorIsHiddenAndShownAndAHiddenOneShownHoweverTheProgramEnds) {
  TtyScreen screen(ScreenImage::Blank(3, 2), device, text::OutputCharset::Utf8());
  screen.SetCursor(CursorShape::kHidden);
  EXPECT_EQ("\x1B[?25l", Sent());
  EXPECT_EQ("\x1B[?25h", device.RestoreBytes());  // written by the device if the program ends now
  screen.SetCursor(CursorShape::kNormal);
  EXPECT_EQ("\x1B[?25h", Sent());
  EXPECT_EQ("", device.RestoreBytes());
}

}  // namespace
}  // namespace terminal
