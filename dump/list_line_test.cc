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
  char line[kListLineRoom];
  EXPECT_EQ(
      " 42 "               // the number, right-aligned
      "1994-02-12 "        // the date
      "PROGRAMA "          // the area, cut to 8
      "Andr\x82s Ib\xA0 "  // the sender, cut to 10
      "Punteros lej",      // the subject, cut to 12
      std::string(line, FormatListLine(line, {3, 8, 10, 12}, 42, record)));

  record.BlankField(msgdb::kSubjectField);
  std::string("2024-1-1").copy(record.Field(msgdb::kDateField), 8);
  // A date that is none as it is; no blanks at the end.
  EXPECT_EQ("7 2024-1-1   PROG Andr", std::string(line, FormatListLine(line, {1, 4, 4, 12}, 7, record)));
  // The widest line of all fits.
  std::string("1").append(29, 'a').copy(record.Field(msgdb::kAreaField), 30);
  std::string(35, 'f').copy(record.Field(msgdb::kFromField), 35);
  std::string(75, 's').copy(record.Field(msgdb::kSubjectField), 75);
  EXPECT_EQ(kListLineLimit, FormatListLine(line, ColumnsFor(1000, 4294967295u), 4294967295u, record));
}

}  // namespace
}  // namespace dump
