#include "settings/date_field_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace settings {
namespace {

// A sender's line with `date` from position 64, as the export and the screen hold it.
std::string LineWithDate(const std::string& date) { return std::string(64, 'x') + date + "\n"; }

struct Parsed {
  DateParseResult result;
  std::string date;
};

Parsed ParseLine(const std::string& line, const Settings& settings) {
  msgdb::MessageRecord record;
  std::memset(record.Field(msgdb::kDateField), '?', 8);  // must be overwritten either way
  const DateParseResult result = DateFieldParser::Parse(DateSource::FromLine(line), settings, record);
  return {result, std::string(record.Text(msgdb::kDateField))};
}

TEST(DateFieldParserTest, DefaultLayoutReadsDayMonthYear) {
  const struct {
    const char* text;
    const char* date;  // DATE after parsing; blanks for a failure
  } cases[] = {
      {"05 Ene 94", "19940105"},
      {" 5 Ene 94", "19940105"},  // a blank before a single digit
      {"31 Dic 1999", "19991231"},
      {"01 Feb 2001", "20010201"},
      {"01 Ene 79", "20790101"},
      {"01 Ene 80", "19800101"},
      {"01 Ene 00", "20000101"},
      {"01 Ene 19 ", "20190101"},  // 19 without a third digit is a two-digit year
      {"01 Ene 1905", "19050101"},
      {"29 Feb 96", "19960229"},  // leap years
      {"29 Feb 2000", "20000229"},
      {"05 ene 94", "        "},  // month names are case-sensitive
      {"05-Ene-94", "        "},  // not the blank separator
      {"05 Ene xx", "        "},
      {"05 Ene 9x", "        "},                        // both digits of a two-digit year
      {"05 Ene 199x", "        "},                      // all four of a four-digit one
      {"05 Enero de ciudad de muchos 94", "        "},  // 25 characters without the separator
      {"1: Ene 94", "        "},                        // not a digit
      {"x5 Ene 94", "        "},
      {"00 Ene 94", "        "},  // days that do not exist
      {"32 Ene 94", "        "},
      {"31 Abr 94", "        "},
      {"29 Feb 1900", "        "},
      {"29 Feb 95", "        "},
      {"", "        "},  // the line ends before the date
  };
  const Settings defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Parsed parsed = ParseLine(LineWithDate(c.text).substr(0, 64 + std::strlen(c.text)), defaults);
    EXPECT_EQ(c.date, parsed.date);
    EXPECT_EQ(c.date[0] == ' ' ? DateParseResult::kFailed : DateParseResult::kOk, parsed.result);
  }
}

TEST(DateFieldParserTest, FollowsOrderSeparatorAndColumn) {
  const struct {
    const char* order;
    char separator;
    std::int8_t column;
    std::string line;
    const char* date;
  } cases[] = {
      {"MDA", '/', 0, "Ene/05/94", "19940105"},
      {"ADM", ' ', 2, "..94 05 Ene ", "19940105"},  // two-digit year: the day three on
      {"ADM", ' ', 0, "1994 05 Ene ", "19940105"},  // four-digit year: five on
      {"ADM", ' ', 0, "94x05 Ene ", "19940105"},    // the character after the year is not examined
      {"DMA", ' ', 100, "05 Ene 94", "        "},   // past the line: zero bytes, never outside it
      {"DMA", ' ', -5, "05 Ene 94", "        "},    // before the line
      {"DDJ", ' ', 0, "05 05 Ene 94", "        "},  // no month and no year to write
      {"AAP", ' ', 0, "94 94 ", "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " " + c.line);
    Settings settings;
    std::memcpy(settings.dateOrder, c.order, 4);
    settings.separator = c.separator;
    settings.dateColumn = c.column;
    EXPECT_EQ(c.date, ParseLine(c.line, settings).date);
  }
}

TEST(DateFieldParserTest, MonthNamesComeFromTheSettings) {
  Settings settings;
  std::strcpy(settings.monthNames[0].data(), "Enero");
  EXPECT_EQ("19940105", ParseLine(LineWithDate("05 Enero 94"), settings).date);
  EXPECT_EQ("        ", ParseLine(LineWithDate("05 Ene 94"), settings).date);
}

TEST(DateFieldParserTest, ReadersAdvanceThePosition) {
  const Settings defaults;
  const std::string text = "05 Ene 1994 ";
  const DateSource source = DateSource::FromLine(text);
  std::int16_t position = 0, value = 0;
  EXPECT_EQ(DateParseResult::kOk, DateFieldParser::ParseDay(source, defaults, position, value));
  EXPECT_EQ(3, position);
  EXPECT_EQ(5, value);
  EXPECT_EQ(DateParseResult::kOk, DateFieldParser::ParseMonth(source, defaults, position, value));
  EXPECT_EQ(7, position);
  EXPECT_EQ(1, value);
  EXPECT_EQ(DateParseResult::kOk, DateFieldParser::ParseYear(source, defaults, position, value));
  EXPECT_EQ(12, position);
  EXPECT_EQ(1994, value);
}

}  // namespace
}  // namespace settings
