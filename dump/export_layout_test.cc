/*
 * Compares the laid-out lines byte by byte, so a shift of one column fails. Record varies only the
 * area and the date, so the expected lengths of the From line can be counted by hand. The second
 * test reuses one header throughout, which also shows that no text of an earlier call stays
 * behind.
 */
#include "dump/export_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_header/top_line.h"
#include "testing/test_record.h"

namespace dump {
namespace {

msgdb::MessageRecord Record(const std::string& area, const std::string& date = "19940105") {
  Fields fields;
  fields.area = area;
  fields.date = date;
  fields.subject = "Reuni\xA2n  de sysops";  // two blanks stay
  return RecordOf(fields);
}

TEST(ExportLayoutTest, HeaderLinesTakeTheEditorsPositions) {
  ExportHeader header;
  LayOutHeader(Record("NOTICIAS.ES"), settings::Settings(), header);
  // 66 line characters, a blank, 11 of area, a blank and one more line character make 80.
  EXPECT_EQ(std::string(66, '\xC4') + " NOTICIAS.ES \xC4", header.separator);  // the area ends at 77
  editor_header::TopLine top;
  // Reads the separator back with the top-line reader, so writing and reading must agree on the
  // columns.
  ASSERT_TRUE(editor_header::ReadTopLine(header.separator, editor_header::TopLineFamily::kBoxLines, top));
  EXPECT_TRUE(top.IsClassic());
  EXPECT_EQ(std::string(" De   : ") +                     // ':' at 6
                "Juan P\x82rez" + std::string(26, ' ') +  // the name from 8, 35 wide, then a blank
                "2:341/14" + std::string(12, ' ') +       // the address from 44 up to the date
                "05 Ene 1994",                            // at 64, with four digits
            header.fromLine);
  EXPECT_EQ(" Para : Todos", header.toLine);
  EXPECT_EQ(" Tema : Reuni\xA2n  de sysops", header.subjectLine);
}

TEST(ExportLayoutTest, AreaAndDateFollowTheRecordAndTheSettings) {
  ExportHeader header;
  LayOutHeader(Record(""), settings::Settings(), header);
  EXPECT_EQ(std::string(77, '\xC4') + "  \xC4", header.separator);  // no area: a blank at 77
  LayOutHeader(Record("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), settings::Settings(), header);
  // The 30 characters fill 48 to 77, which puts the blank at 47.
  EXPECT_EQ(std::string(47, '\xC4') + " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 \xC4", header.separator);

  settings::Settings settings;
  // Four bytes: the three letters and the terminating zero.
  std::memcpy(settings.dateOrder, "MDA", 4);
  settings.separator = '/';
  settings.dateColumn = 70;
  LayOutHeader(Record("X"), settings, header);
  EXPECT_EQ("Ene/05/1994", header.fromLine.substr(70));
  // 70 + 11: a date that runs past column 80 is not cut.
  EXPECT_EQ(81u, header.fromLine.size());

  LayOutHeader(Record("X", "        "), settings, header);  // no date to lay out: none there
  // The address starts at 44 and has 8 characters; its fill is gone.
  EXPECT_EQ(52u, header.fromLine.size());
  settings.dateColumn = -3;  // a column that the settings file made negative
  LayOutHeader(Record("X"), settings, header);
  EXPECT_EQ(52u, header.fromLine.size());
}

TEST(ExportLayoutTest, MemoLinesEndInCarriageReturnAndLineFeed) {
  std::string_view memo("uno\r\n\r\ndos\rtres\nx\r\nfin");
  std::vector<std::string> lines;
  std::string_view line;
  bool ended = false;
  while (NextMemoLine(memo, line, ended)) lines.push_back(std::string(line) + (ended ? "|" : "-"));
  // '|' marks a line that CR LF ended, '-' one without; a lone CR or LF stays inside its line.
  EXPECT_EQ((std::vector<std::string>{"uno|", "|", "dos\rtres\nx|", "fin-"}), lines);
}

}  // namespace
}  // namespace dump
