#include "capture/alert_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/memory_screen.h"
#include "testing/recording_console.h"
#include "testing/scripted_keyboard.h"
#include "testing/twin_terminal.h"

namespace capture {
namespace {

constexpr unsigned char kFrame = 0x4F;   // the default box colours: bright white on red
constexpr unsigned char kShadow = 0x07;  // and light grey on black

// The editor's screen: a different character and attribute in neighbouring cells, so that a cell
// that is not put back, or a shadow that changes a character, shows.
void FillLikeEditor(terminal::MemoryScreen& screen) {
  for (int row = 0; row < screen.Rows(); ++row) {
    for (int column = 0; column < screen.Columns(); ++column) {
      const char c = static_cast<char>('a' + (column + 3 * row) % 26);
      screen.Put(column, row, std::string(1, c), static_cast<unsigned char>(0x10 + (column * 7 + row) % 0x70));
    }
  }
}

class AlertBoxTest : public ::testing::Test {
 protected:
  explicit AlertBoxTest(int columns = 80, int rows = 25) : twin(columns, rows) { Reset(); }

  // The editor's screen afresh, with no cell drawn yet.
  void Reset() {
    screen = terminal::MemoryScreen(screen.Columns(), screen.Rows());
    FillLikeEditor(screen);
    before = screen.Cells();
  }

  // Shows the box and checks what every box must leave behind: each cell as it was, the normal
  // cursor, and nothing drawn outside the cells from `left` to `right` and `top` to `bottom`.
  void ShowAndCheckRestored(std::int16_t index, int left, int top, int right, int bottom) {
    box.Show(index);
    EXPECT_TRUE(screen.Cells() == before) << "the screen was not put back";
    EXPECT_EQ(terminal::CursorShape::kNormal, screen.Cursor());
    EXPECT_EQ(0, screen.CellsDrawnOutside());
    for (int row = 0; row < screen.Rows(); ++row) {
      for (int column = 0; column < screen.Columns(); ++column) {
        const bool inside = column >= left && column <= right && row >= top && row <= bottom;
        if (!inside) {
          EXPECT_FALSE(screen.WasDrawn(column, row)) << column << "," << row;
        }
      }
    }
  }

  terminal::ScreenCell Shown(int column, int row) const { return shown.CellAt(column, row); }
  terminal::ScreenCell Before(int column, int row) const {
    return before[static_cast<std::size_t>(row * screen.Columns() + column)];
  }

  terminal::TwinTerminal twin;
  terminal::MemoryScreen& screen = twin.screen;
  const terminal::MemoryScreen& shown = twin.shownAtKey;  // the screen while the box waited for the key
  platform::RecordingConsole errors;
  settings::Settings settings;
  AlertBox box{&twin.terminal, true, errors, settings};

  std::vector<terminal::ScreenCell> before;
};

TEST_F(AlertBoxTest, EditorNotShownBoxOnAnEightyColumnScreen) {
  ShowAndCheckRestored(1, 20, 11, 60, 14);
  ASSERT_EQ(1, twin.keyboard.ReadCount());
  EXPECT_EQ("\xDA\xC4\xC4\xC4\xC4\xC4 SNAPMSG 1.0 ", shown.Characters(20, 11, 19));  // ┌─ and the title at 26
  EXPECT_EQ(std::string(19, '\xC4') + "\xBF", shown.Characters(39, 11, 20));         // ─ to ┐ at 58
  EXPECT_EQ("\xB3  Error: GoldEd no est\xA0 en pantalla  \xB3", shown.Characters(20, 12, 39));  // │, está
  EXPECT_EQ("\xC0" + std::string(37, '\xC4') + "\xD9", shown.Characters(20, 13, 39));
  for (int column = 20; column <= 58; ++column) {
    EXPECT_EQ(kFrame, Shown(column, 11).attribute);
    EXPECT_EQ(kFrame, Shown(column, 12).attribute);  // the message has the interior colour, the same here
    EXPECT_EQ(kFrame, Shown(column, 13).attribute);
  }
  // The shadow: columns 59 and 60 of rows 12 and 13, columns 22 to 60 of row 14, the editor's
  // characters in the shadow's colours; the top row and the shadow's left end stay the editor's.
  const struct {
    int column, row;
    bool shaded;
  } cells[] = {{59, 12, true},  {60, 12, true},  {59, 13, true},  {60, 13, true},  {22, 14, true},
               {40, 14, true},  {60, 14, true},  {59, 11, false}, {60, 11, false}, {61, 12, false},
               {20, 14, false}, {21, 14, false}, {61, 14, false}, {40, 15, false}};
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    EXPECT_EQ(Before(c.column, c.row).character, Shown(c.column, c.row).character);
    EXPECT_EQ(c.shaded ? kShadow : Before(c.column, c.row).attribute, Shown(c.column, c.row).attribute);
  }
  EXPECT_EQ(terminal::CursorShape::kHidden, twin.cursorAtKey);
  EXPECT_EQ("300/300 off", twin.playedAtKey);  // the tone sounds before the wait
  EXPECT_EQ("300/300 off", twin.speaker.Played());
  EXPECT_EQ("", errors.Output());
}

// Each message, byte for byte in CP437, between the borders of its frame.
TEST_F(AlertBoxTest, EveryMessageInItsFrameWithTheTitleAtColumn26) {
  const struct {
    std::int16_t index;
    int left, right;  // of the frame, on rows 11 to 13
    std::string message;
  } cases[] = {
      {0, 16, 62, "Error en argumentos. Uso: SNAPMSG <fichero>"},
      {1, 20, 58, " Error: GoldEd no est\xA0 en pantalla "},  // está, a blank at each end
      {2, 19, 58, "Error abriendo el fichero de entrada"},
      {3, 23, 55, "     Error leyendo fecha     "},  // five blanks at each end
      {4, 15, 63, "Error abriendo el fichero de salida (MSG.DBT)"},
      {5, 15, 63, "Error abriendo el fichero de salida (MSG.DBF)"},
      {6, 14, 64, "Error grabando el mensaje en el fichero MSG.DBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Reset();
    ShowAndCheckRestored(c.index, c.left, 11, c.right + 2, 14);
    EXPECT_EQ('\xDA', static_cast<char>(Shown(c.left, 11).character));
    EXPECT_EQ('\xBF', static_cast<char>(Shown(c.right, 11).character));
    EXPECT_EQ('\xC0', static_cast<char>(Shown(c.left, 13).character));
    EXPECT_EQ('\xD9', static_cast<char>(Shown(c.right, 13).character));
    EXPECT_EQ("\xB3 " + c.message + " \xB3", shown.Characters(c.left, 12, c.right - c.left + 1));
    EXPECT_EQ(" SNAPMSG 1.0 ", shown.Characters(26, 11, 13));
  }
}

TEST_F(AlertBoxTest, ColoursAreTheLowBytesOfTheSettings) {
  settings.frameColour = 0x11E;    // yellow on blue
  settings.interiorColour = 0x70;  // black on light grey
  settings.shadowColour = 0x08;
  settings.soundError = false;
  ShowAndCheckRestored(3, 23, 11, 57, 14);
  EXPECT_EQ(0x1E, Shown(23, 11).attribute);  // corner
  EXPECT_EQ(0x1E, Shown(26, 11).attribute);  // title
  EXPECT_EQ(0x1E, Shown(23, 12).attribute);  // left border
  EXPECT_EQ(0x70, Shown(24, 12).attribute);  // the blank inside
  EXPECT_EQ(0x70, Shown(30, 12).attribute);  // the message
  EXPECT_EQ(0x08, Shown(56, 12).attribute);  // shadow
  EXPECT_EQ("", twin.speaker.Played());      // no tone, the box otherwise the same
  EXPECT_EQ(1, twin.keyboard.ReadCount());
}

TEST_F(AlertBoxTest, OtherNumbersShowNothing) {
  for (const std::int16_t index : {-1, 7, 300}) {
    SCOPED_TRACE(index);
    box.Show(index);
    EXPECT_TRUE(screen.Cells() == before);
    EXPECT_FALSE(screen.WasDrawn(40, 12));
  }
  EXPECT_EQ(0, twin.keyboard.ReadCount());
  EXPECT_EQ("", twin.speaker.Played());
  EXPECT_EQ("", errors.Output());
}

TEST_F(AlertBoxTest, NoKeyAtAllStillPutsTheScreenBack) {
  twin.ReplaceKeyboard(terminal::ScriptedKeyboard(-1));
  box.Show(2);
  ASSERT_EQ(1, twin.keyboard.ReadCount());
  EXPECT_TRUE(screen.Cells() == before);
  EXPECT_EQ(terminal::CursorShape::kNormal, screen.Cursor());
}

class TallAlertBoxTest : public AlertBoxTest {
 protected:
  TallAlertBoxTest() : AlertBoxTest(80, 50) {}
};

TEST_F(TallAlertBoxTest, FiftyRowsPutTheBoxAtRow23) {
  ShowAndCheckRestored(1, 20, 23, 60, 26);
  EXPECT_EQ('\xDA', static_cast<char>(Shown(20, 23).character));
  EXPECT_EQ(" Error: GoldEd no est\xA0 en pantalla ", shown.Characters(22, 24, 35));  // está
}

class WideAlertBoxTest : public AlertBoxTest {
 protected:
  WideAlertBoxTest() : AlertBoxTest(132, 25) {}
};

TEST_F(WideAlertBoxTest, TitleIsCentredWhereColumn26LiesOutsideTheBox) {
  ShowAndCheckRestored(1, 46, 11, 86, 14);
  EXPECT_EQ('\xDA', static_cast<char>(Shown(46, 11).character));
  EXPECT_EQ('\xBF', static_cast<char>(Shown(84, 11).character));
  // The border runs from 47 to 83, 37 cells: the 13 of the title start 12 cells in.
  EXPECT_EQ("\xC4 SNAPMSG 1.0 \xC4", shown.Characters(58, 11, 15));
  EXPECT_EQ(Before(26, 11).character, Shown(26, 11).character);
}

class NarrowAlertBoxTest : public AlertBoxTest {
 protected:
  NarrowAlertBoxTest() : AlertBoxTest(40, 25) {}
};

TEST_F(NarrowAlertBoxTest, BoxWiderThanTheScreenIsCut) {
  // Message 4 needs 51 columns: the frame runs from -5 to 43, and only what is on the screen shows.
  ShowAndCheckRestored(4, 0, 11, 39, 14);
  EXPECT_EQ("or abriendo el fichero de salida (MSG.DB", shown.Characters(0, 12, 40));
  EXPECT_EQ(std::string(40, '\xC4'), shown.Characters(0, 13, 40));
  // The border from -4 to 42 holds the whole title at column 26.
  EXPECT_EQ(" SNAPMSG 1.0 ", shown.Characters(26, 11, 13));
}

class TinyAlertBoxTest : public AlertBoxTest {
 protected:
  TinyAlertBoxTest() : AlertBoxTest(6, 2) {}
};

TEST_F(TinyAlertBoxTest, ScreenSmallerThanTheBoxIsNeverWrittenPast) {
  ShowAndCheckRestored(0, 0, 0, 5, 1);
  EXPECT_EQ(1, twin.keyboard.ReadCount());
}

// No source gave the editor's screen: what the box would cover could not be put back, so the message
// is a line, with the error tone on the terminal, and no cell is drawn or key read.
TEST_F(AlertBoxTest, WithoutAScreenSourceTheMessageIsALineWithTheErrorTone) {
  const struct {
    const char* why;
    bool soundError;
    std::function<void(AlertBox&)> show;
    const char* line;
    const char* tones;
  } cases[] = {
      {"a box message, its padding dropped", true, [](AlertBox& b) { b.Show(1); },
       "snapmsg: Error: GoldEd no est\xA0 en pantalla\n", "300/300 off"},  // está
      {"a line of its own", true, [](AlertBox& b) { b.ShowLine("no se puede leer la pantalla"); },
       "snapmsg: no se puede leer la pantalla\n", "300/300 off"},
      {"SonidoError=0", false, [](AlertBox& b) { b.Show(2); }, "snapmsg: Error abriendo el fichero de entrada\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Reset();
    twin.speaker = terminal::RecordingSpeaker();
    errors.Clear();
    settings.soundError = c.soundError;
    AlertBox unseen(&twin.terminal, false, errors, settings);
    c.show(unseen);
    EXPECT_EQ(c.line, errors.Output());
    EXPECT_EQ(c.tones, twin.speaker.Played());
    EXPECT_EQ(0, twin.keyboard.ReadCount());
    EXPECT_TRUE(screen.Cells() == before);
    int drawn = 0;
    for (int row = 0; row < screen.Rows(); ++row) {
      for (int column = 0; column < screen.Columns(); ++column) drawn += screen.WasDrawn(column, row) ? 1 : 0;
    }
    EXPECT_EQ(0, drawn);
    EXPECT_EQ(terminal::CursorShape::kNormal, screen.Cursor());
  }
}

TEST(AlertBoxWithoutTerminalTest, MessageGoesToStandardErrorWithoutItsPaddingAndNothingWaits) {
  settings::Settings settings;
  const struct {
    const char* name;
    text::OutputCharset charset;
    std::int16_t index;
    const char* expected;
  } cases[] = {
      {"utf8", text::OutputCharset::Utf8(), 1, "snapmsg: Error: GoldEd no est\xC3\xA1 en pantalla\n"},
      {"ascii", text::OutputCharset::Ascii(), 1, "snapmsg: Error: GoldEd no esta en pantalla\n"},
      {"five blanks each side", text::OutputCharset::Ascii(), 3, "snapmsg: Error leyendo fecha\n"},
      {"no padding", text::OutputCharset::Ascii(), 2, "snapmsg: Error abriendo el fichero de entrada\n"},
      {"usage", text::OutputCharset::Ascii(), 0, "snapmsg: Error en argumentos. Uso: SNAPMSG <fichero>\n"},
      {"MSG.DBT", text::OutputCharset::Ascii(), 4, "snapmsg: Error abriendo el fichero de salida (MSG.DBT)\n"},
      {"MSG.DBF", text::OutputCharset::Ascii(), 5, "snapmsg: Error abriendo el fichero de salida (MSG.DBF)\n"},
      {"not stored", text::OutputCharset::Ascii(), 6, "snapmsg: Error grabando el mensaje en el fichero MSG.DBF\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RecordingConsole errors(c.charset);
    AlertBox(nullptr, true, errors, settings).Show(c.index);
    EXPECT_EQ(c.expected, errors.Output());
  }
}

}  // namespace
}  // namespace capture
