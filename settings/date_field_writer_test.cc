#include "settings/date_field_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "settings/date_field_parser.h"
#include "settings/date_source.h"

namespace settings {
namespace {

Settings WithLayout(const char* order, char separator) {
  Settings settings;
  std::memcpy(settings.dateOrder, order, 4);
  settings.separator = separator;
  return settings;
}

TEST(DateFieldWriterTest, LaysOutTheDateByTheSettings) {
  const struct {
    const char* order;
    char separator;
    const char* date;
    const char* text;  // empty: no date to lay out
  } cases[] = {
      {"DMA", ' ', "19940105", "05 Ene 1994"},
      {"DMA", ' ', "20991231", "31 Dic 2099"},
      {"MDA", '/', "19940105", "Ene/05/1994"},
      {"ADM", ' ', "19940105", "1994 05 Ene "},  // the month needs its separator even at the end
      {"AMD", '-', "20240229", "2024-Feb-29-"},
      {"DAM", '.', "18500701", "01.1850.Jul."},  // any four digits; whether they read back is the parser's
      {"DMA", ' ', "1994010", ""},               // not eight characters
      {"DMA", ' ', "1994-1-5", ""},
      {"DMA", ' ', "        ", ""},  // a blank DATE
      {"DMA", ' ', "19941305", ""},  // no month 13
      {"DMA", ' ', "19940005", ""},
      {"DDJ", ' ', "19940105", ""},  // an order without a month and a year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " " + c.date);
    std::string text = "left over";
    EXPECT_EQ(c.text[0] != '\0', DateFieldWriter::Layout(c.date, WithLayout(c.order, c.separator), text));
    EXPECT_EQ(c.text, text);
  }
}

TEST(DateFieldWriterTest, TakesTheMonthNamesOfTheSettings) {
  Settings settings;
  std::strcpy(settings.monthNames[8].data(), "Septiembre");
  std::string text;
  ASSERT_TRUE(DateFieldWriter::Layout("20010911", settings, text));
  EXPECT_EQ("11 Septiembre 2001", text);
}

// Every day of 1900 to 2099 that the parser accepts comes back from the text the writer lays out,
// whatever the order and the separator, at any column.
TEST(DateFieldWriterTest, TheParserReadsBackEveryDateOfTwoCenturies) {
  const Settings layouts[] = {WithLayout("DMA", ' '), WithLayout("MDA", '/'), WithLayout("ADM", '-'),
                              WithLayout("AMD", '.'), WithLayout("DAM", ' '), WithLayout("MAD", ':')};
  for (Settings settings : layouts) {
    SCOPED_TRACE(settings.dateOrder);
    settings.dateColumn = 59;
    int checked = 0;
    for (int year = 1900; year <= 2099; ++year) {
      for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
          const std::string date = std::to_string(year * 10000 + month * 100 + day);
          std::string text;
          ASSERT_TRUE(DateFieldWriter::Layout(date, settings, text));
          const std::string line = std::string(59, 'x') + text + "\n";
          msgdb::MessageRecord record;
          if (DateFieldParser::Parse(DateSource::FromLine(line), settings, record) != DateParseResult::kOk) {
            ASSERT_GE(day, 29) << date;  // only days that do not exist are refused
            continue;
          }
          ASSERT_EQ(date, record.Text(msgdb::kDateField));
          ++checked;
        }
      }
    }
    EXPECT_EQ(73049, checked);  // the days from 1 January 1900 to 31 December 2099
  }
}

}  // namespace
}  // namespace settings
