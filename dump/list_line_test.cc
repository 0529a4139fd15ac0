#include "dump/list_line.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_record.h"

namespace dump {
namespace {

TEST(ListLineTest, ColumnsShareTheWidth) {
  const struct {
    int width;
    std::uint32_t records;
    ListColumns columns;
  } cases[] = {
      {80, 5, {1, 16, 19, 30}},         // 1 + 10 + 65 texts + 4 blanks
      {80, 1000000, {7, 14, 17, 28}},   // 59 for the texts
      {132, 1000000, {7, 27, 33, 51}},  // 111
      {250, 99, {2, 30, 35, 75}},       // every field whole; the line is shorter than the width
      {20, 99, {2, 6, 7, 11}},          // laid out as 40
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const ListColumns columns = ColumnsFor(c.width, c.records);
    EXPECT_EQ(c.columns.number, columns.number);
    EXPECT_EQ(c.columns.area, columns.area);
    EXPECT_EQ(c.columns.sender, columns.sender);
    EXPECT_EQ(c.columns.subject, columns.subject);
    EXPECT_LE(columns.number + 14 + columns.area + columns.sender + columns.subject, std::max(c.width, 40));
  }
}

TEST(ListLineTest, FieldsAreCutAndPaddedToTheirColumns) {
  Fields fields;
  fields.area = "PROGRAMACION.EN.C";
  fields.from =
      "Andr\x82s Ib\xA0\xA4"
      "ez Garc\xA1"
      "a";  // Andrés Ibáñez García
  fields.date = "19940212";
  fields.subject = "Punteros lejanos en modo real";
  msgdb::MessageRecord record = RecordOf(fields);
  EXPECT_EQ(
      " 42 "               // the number, right-aligned
      "1994-02-12 "        // the date
      "PROGRAMA "          // the area, cut to 8
      "Andr\x82s Ib\xA0 "  // the sender, cut to 10
      "Punteros lej",      // the subject, cut to 12
      std::string(ListLines({3, 8, 10, 12}).Format(42, record)));

  record.BlankField(msgdb::kSubjectField);
  std::string("2024-1-1").copy(record.Field(msgdb::kDateField), 8);
  // A date that is none as it is; no blanks at the end.
  EXPECT_EQ("7 2024-1-1   PROG Andr", std::string(ListLines({1, 4, 4, 12}).Format(7, record)));
  // The widest line of all fits.
  std::string("1").append(29, 'a').copy(record.Field(msgdb::kAreaField), 30);
  std::string(35, 'f').copy(record.Field(msgdb::kFromField), 35);
  std::string(75, 's').copy(record.Field(msgdb::kSubjectField), 75);
  EXPECT_EQ(kListLineLimit, ListLines(ColumnsFor(1000, 4294967295u)).Format(4294967295u, record).size());
}

TEST(ListLineTest, ADateIsDashedOnlyWhenItHoldsEightDigits) {
  const struct {
    const char* date;
    const char* line;
  } cases[] = {
      {"19940212", "5 1994-02-12 A"},
      {"00000000", "5 0000-00-00 A"},
      {"99999999", "5 9999-99-99 A"},
      {"1994021/", "5 1994021/   A"},  // one below '0'
      {"1994021:", "5 1994021:   A"},  // one above '9'
      {"1994 212", "5 1994 212   A"},
      {"\xB1"
       "1994021",
       "5 \xB1"
       "1994021   A"},                       // ▒, whose low bits are those of '1'
      {"1994021\xB9", "5 1994021\xB9   A"},  // ╣, of '9'
      {"        ",
       "5 "
       "        "
       "   A"},  // blank: as it is too
  };
  Fields fields;
  fields.area = "A";
  fields.from = fields.subject = "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    fields.date = c.date;
    EXPECT_EQ(c.line, std::string(ListLines({1, 6, 6, 6}).Format(5, RecordOf(fields))));
  }
  // A line of nothing but blanks after the number ends at the number.
  fields.area = "";
  fields.date = "        ";
  EXPECT_EQ("5", std::string(ListLines({1, 30, 35, 75}).Format(5, RecordOf(fields))));
}

TEST(ListLineTest, NumbersCountOnAcrossEveryCarryAndAnyJump) {
  Fields fields;
  fields.area = "A";
  fields.from = fields.subject = "";
  fields.date = "20240101";
  const msgdb::MessageRecord record = RecordOf(fields);
  // The numbers in the order given to the same lines, in a column of three.
  const struct {
    std::uint32_t number;
    const char* shown;
  } steps[] = {
      {1, "  1"},
      {2, "  2"},
      {9, "  9"},
      {10, " 10"},  // a carry into a blank
      {11, " 11"},
      {98, " 98"},
      {99, " 99"},
      {100, "100"},  // two carries
      {999, "999"},
      {1000, "1000"},  // wider than the column
      {1001, "1001"},
      {9999, "9999"},
      {10000, "10000"},  // a carry out of a number already wider than its column
      {7, "  7"},        // back, and the column as wide as it is again
      {7, "  7"},        // the same number twice
      {8, "  8"},
      {19, " 19"},
      {20, " 20"},  // a carry that stops at the second digit
      {4294967294u, "4294967294"},
      {4294967295u, "4294967295"},  // ten digits, the most there are
      {1, "  1"},
  };
  ListLines lines({3, 6, 6, 6});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.number);
    EXPECT_EQ(std::string(step.shown) + " 2024-01-01 A", std::string(lines.Format(step.number, record)));
  }
  // Counted on one at a time into the tenth digit.
  ListLines wide({10, 6, 6, 6});
  std::string shown;
  for (const std::uint32_t number : {999999998u, 999999999u, 1000000000u, 1000000001u}) {
    shown += std::string(wide.Format(number, record)) + "|";
  }
  EXPECT_EQ(" 999999998 2024-01-01 A| 999999999 2024-01-01 A|1000000000 2024-01-01 A|1000000001 2024-01-01 A|", shown);
}

}  // namespace
}  // namespace dump
