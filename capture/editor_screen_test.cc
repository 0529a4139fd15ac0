#include "capture/editor_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "testing/memory_screen.h"

namespace capture {
namespace {

std::string Field(const msgdb::MessageRecord& record, msgdb::RecordField field) {
  return std::string(record.bytes.data() + field.offset, static_cast<std::size_t>(field.width));
}

std::string Padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

// The header as the editor draws it: the area at the right of row 0, then the From, To and Subject
// lines with their colons at column 6.
void DrawHeader(terminal::MemoryScreen& screen) {
  screen.Put(0, 0, " Mensaje 12 de 40" + std::string(53, ' ') + " NOTICIA", 0x1F);
  screen.Put(0, 1, "      :", 0x1F);
  screen.Put(0, 2, " De   : Juan P\x82rez", 0x1E);  // Pérez
  screen.Put(44, 2, "2:341/14", 0x1E);
  screen.Put(64, 2, "05 Ene 94", 0x1E);
  screen.Put(0, 3, " Para : Todos", 0x1E);
  screen.Put(0, 4, " Tema : Reuni\xA2n de sysops", 0x1E);  // Reunión
}

TEST(EditorScreenTest, HeaderIsShownWhenBothColonsStand) {
  const struct {
    char row1, row2;
    bool shown;
  } cases[] = {{':', ':', true}, {' ', ':', false}, {':', ' ', false}, {';', ':', false}, {':', '\0', false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.row1) + c.row2);
    terminal::MemoryScreen screen(80, 25);
    screen.Put(6, 1, std::string(1, c.row1));
    screen.Put(6, 2, std::string(1, c.row2));
    EXPECT_EQ(c.shown, EditorScreen(screen).IsEditorShown());
  }
  terminal::MemoryScreen tiny(5, 2);  // column 6 lies beyond the edge: (6, 1) is cell (1, 2), outside
  tiny.Put(1, 1, ":");
  EXPECT_FALSE(EditorScreen(tiny).IsEditorShown());
}

TEST(EditorScreenTest, CellsAreReadInLinearOrderAndOutsideAsZero) {
  terminal::MemoryScreen screen(40, 3);
  screen.Put(0, 0, "first");
  screen.Put(36, 1, "wrap");
  screen.Put(39, 2, "Z");
  const EditorScreen editor(screen);
  const struct {
    std::int16_t column, row;
    char character;
  } cases[] = {{77, 0, 'r'}, {-1, 1, ' '},  {39, 2, 'Z'},  {40, 2, '\0'},
               {0, 3, '\0'}, {-1, 0, '\0'}, {0, -1, '\0'}, {-40, 1, 'f'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    EXPECT_EQ(c.character, editor.CharAt(c.column, c.row));
  }
  char copied[8];
  editor.CopyCells(37, 2, 8, copied);  // runs past the last cell
  EXPECT_EQ(std::string("  Z\0\0\0\0\0", 8), std::string(copied, 8));
}

TEST(EditorScreenTest, AreaIsTheRunThatEndsAtColumn77) {
  const struct {
    const char* name;
    int column;  // where the text is put on row 0
    std::string text;
    std::string area;  // AREA afterwards, all 30 characters
  } cases[] = {
      {"a name after a blank", 70, " NOTICIA", Padded("NOTICIA", 30)},
      {"a blank at 77", 70, "NOTICIA ", std::string(30, ' ')},
      {"longer than 30", 40, std::string(8, 'x') + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
      {"a zero byte at 75", 75, std::string("\0AB", 3), Padded("AB", 30)},
      {"up to the edge", 48, std::string(30, 'y'), std::string(30, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal::MemoryScreen screen(80, 25);
    screen.Put(c.column, 0, c.text);
    msgdb::MessageRecord record;
    EditorScreen(screen).ReadArea(record);
    EXPECT_EQ(c.area, Field(record, msgdb::kAreaField));
  }

  terminal::MemoryScreen screen(80, 25);
  screen.Put(75, 0, " AB");
  msgdb::MessageRecord record;
  std::fill_n(record.Field(msgdb::kAreaField), 30, '-');
  EditorScreen(screen).ReadArea(record);
  EXPECT_EQ("AB" + std::string(28, '-'), Field(record, msgdb::kAreaField));  // the rest is left as it was
}

TEST(EditorScreenTest, HeaderFillsEveryFieldFromItsPlace) {
  terminal::MemoryScreen screen(80, 25);
  DrawHeader(screen);
  msgdb::MessageRecord record;
  record.bytes.fill('#');
  settings::Settings settings;
  ASSERT_EQ(ReadHeaderResult::kRead, EditorScreen(screen).ReadHeader(record, settings));
  EXPECT_EQ(' ', record.bytes[0]);                                                     // live record
  EXPECT_EQ(Padded("NOTICIA", 30), Field(record, msgdb::kAreaField));                  // AREA
  EXPECT_EQ(Padded("Juan P\x82rez", 35), Field(record, msgdb::kFromField));            // FROM, as shown
  EXPECT_EQ(Padded("2:341/14", 15), Field(record, msgdb::kFromAddressField));          // FROMAD
  EXPECT_EQ("19940105", Field(record, msgdb::kDateField));                             // DATE
  EXPECT_EQ(Padded("Todos", 35), Field(record, msgdb::kToField));                      // TO
  EXPECT_EQ(Padded("Reuni\xA2n de sysops", 75), Field(record, msgdb::kSubjectField));  // SUBJECT
  EXPECT_EQ(std::string(10, ' '), Field(record, msgdb::kTextField));                   // TEXT, for later
}

TEST(EditorScreenTest, FieldsStopAtTheirLastColumn) {
  terminal::MemoryScreen screen(80, 25);
  DrawHeader(screen);
  // A sender that runs into the address, and a subject of 75 characters.
  screen.Put(8, 2, "Un nombre de remitente demasiado largo");
  screen.Put(8, 4, std::string(65, 's') + "12345" + "67890" + "beyond");
  msgdb::MessageRecord record;
  settings::Settings settings;
  ASSERT_EQ(ReadHeaderResult::kRead, EditorScreen(screen).ReadHeader(record, settings));
  EXPECT_EQ("Un nombre de remitente demasiado la", Field(record, msgdb::kFromField));  // columns 8 to 42
  EXPECT_EQ("go341/14       ", Field(record, msgdb::kFromAddressField));               // 44 on, as it stands
  EXPECT_EQ(std::string(65, 's') + "12345" + std::string(5, ' '), Field(record, msgdb::kSubjectField));
  EXPECT_EQ(Padded("NOTICIA", 30), Field(record, msgdb::kAreaField));
}

// The editor lays its header across the whole width: the area ends at W-3, the subject runs up to
// W-3 (at most 75 characters), and the date stands Comienzo + W - 80 with a weekday (the day at
// W-16), or at W-19 without one, which the search finds. Columns 6, 8 and 44 stay.
TEST(EditorScreenTest, HeaderFollowsTheScreensWidth) {
  const struct {
    const char* name;
    int dayColumn;  // from W
    std::string date;
  } placements[] = {{"a weekday", 16, "Thu 23 Jan 92 21:46"}, {"no weekday, seconds", 19, "23 Jan 92 21:05:32"}};
  for (const int width : {80, 100, 132, 200}) {
    for (const auto& placement : placements) {
      SCOPED_TRACE(std::to_string(width) + " columns, " + placement.name);
      terminal::MemoryScreen screen(width, 25);
      screen.Put(0, 0, std::string(static_cast<std::size_t>(width), '\xCD'));
      screen.Put(width - 10, 0, " NOTICIA ");  // the area ends at W-3
      screen.Put(0, 1, " Msg  : 12 of 40");
      screen.Put(0, 2, " From : Juan P\x82rez");
      screen.Put(44, 2, "2:341/14");
      const bool weekday = placement.dayColumn == 16;
      screen.Put(width - placement.dayColumn - (weekday ? 4 : 0), 2, placement.date);
      screen.Put(0, 3, " To   : Todos");
      screen.Put(0, 4, " Subj : " + std::string(static_cast<std::size_t>(width), 's'));
      msgdb::MessageRecord record;
      settings::Settings settings;
      ASSERT_EQ(ReadHeaderResult::kRead, EditorScreen(screen).ReadHeader(record, settings));
      EXPECT_EQ(Padded("NOTICIA", 30), Field(record, msgdb::kAreaField));
      EXPECT_EQ("19920123", Field(record, msgdb::kDateField));
      EXPECT_EQ(Padded("Juan P\x82rez", 35), Field(record, msgdb::kFromField));
      EXPECT_EQ(Padded("2:341/14", 15), Field(record, msgdb::kFromAddressField));
      const std::size_t subject = std::min(75, width - 10);  // columns 8 to W-3
      EXPECT_EQ(Padded(std::string(subject, 's'), 75), Field(record, msgdb::kSubjectField));

      // Without the search only the column reads, with the English names no longer at hand there.
      settings.dateSearch = 0;
      std::strcpy(settings.monthNames[0].data(), "Jan");
      EXPECT_EQ(weekday ? ReadHeaderResult::kRead : ReadHeaderResult::kDateUnreadable,
                EditorScreen(screen).ReadHeader(record, settings));
    }
  }
}

// On 80 columns a date that the settings read at Comienzo reads as it always has; where it does
// not, the search stays on row 2 and never takes a date from the rows below.
TEST(EditorScreenTest, SearchForTheDateStaysOnRowTwo) {
  terminal::MemoryScreen screen(80, 25);
  DrawHeader(screen);
  screen.Put(64, 2, "         ");
  screen.Put(40, 3, "17 Mar 2024");
  msgdb::MessageRecord record;
  settings::Settings settings;
  EXPECT_EQ(ReadHeaderResult::kDateUnreadable, EditorScreen(screen).ReadHeader(record, settings));
  screen.Put(70, 2, "17 Mar 24");
  EXPECT_EQ(ReadHeaderResult::kRead, EditorScreen(screen).ReadHeader(record, settings));
  EXPECT_EQ("20240317", Field(record, msgdb::kDateField));
}

TEST(EditorScreenTest, DateThatCannotBeReadLeavesTheOtherFieldsFilled) {
  terminal::MemoryScreen screen(80, 25);
  DrawHeader(screen);
  screen.Put(64, 2, "05 Xyz 94");
  msgdb::MessageRecord record;
  settings::Settings settings;
  EXPECT_EQ(ReadHeaderResult::kDateUnreadable, EditorScreen(screen).ReadHeader(record, settings));
  EXPECT_EQ(std::string(8, ' '), Field(record, msgdb::kDateField));
  EXPECT_EQ(Padded("Todos", 35), Field(record, msgdb::kToField));
}

TEST(EditorScreenTest, DateColumnFollowsTheLinearOrderAndStopsAtTheScreensEnd) {
  terminal::MemoryScreen screen(80, 25);
  DrawHeader(screen);
  screen.Put(40, 3, "17 Mar 2024");  // position 120 of row 2 is column 40 of row 3
  settings::Settings settings;
  settings.dateColumn = 120;
  msgdb::MessageRecord record;
  EXPECT_EQ(ReadHeaderResult::kRead, EditorScreen(screen).ReadHeader(record, settings));
  EXPECT_EQ("20240317", Field(record, msgdb::kDateField));

  // On a screen of three rows the date would run past the last cell: it reads zero bytes there
  // (and, with the search off, the date at 64 is not looked for).
  terminal::MemoryScreen small(80, 3);
  DrawHeader(small);
  small.Put(76, 2, "05 E");
  settings.dateColumn = 76;
  settings.dateSearch = 0;
  EXPECT_EQ(ReadHeaderResult::kDateUnreadable, EditorScreen(small).ReadHeader(record, settings));
  EXPECT_EQ(std::string(35, '\0'), Field(record, msgdb::kToField));  // rows 3 and 4 lie outside
}

}  // namespace
}  // namespace capture
