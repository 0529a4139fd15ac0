#include "settings/date_field_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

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

// A name matches as a whole, whatever its length up to the 19 characters a name may have, and
// whatever stands in its room after the zero byte that ends it.
TEST(DateFieldParserTest, MonthNamesMatchWholeAtEveryLength) {
  Settings settings;
  std::strcpy(settings.monthNames[0].data(), "Enerooooooooooooooo");  // 19 characters
  std::strcpy(settings.monthNames[1].data(), "Febrero.");             // 8
  std::strcpy(settings.monthNames[2].data(), "Marzo de 1994 sin");    // 17, blanks in it
  std::strcpy(settings.monthNames[3].data(), "Abrilxxxxxxxxxxx");     // 16, then written over:
  std::strcpy(settings.monthNames[3].data(), "Abr");                  // "Abr", a zero, "lxxx…"
  std::strcpy(settings.monthNames[4].data(), "");                     // an empty name
  std::strcpy(settings.monthNames[9].data(), "Octubre");              // 7, the longest in one word
  const struct {
    const char* text;
    const char* date;
  } cases[] = {
      {"05 Enerooooooooooooooo 94", "19940105"},
      {"05 Enerooooooooooooooo 94 21:46:00, y texto tras la fecha", "19940105"},
      {"05 Eneroooooooooooooo 94", "        "},   // one short
      {"05 Enero;ooooooooooooo 94", "        "},  // one byte other
      {"05 Febrero. 94", "19940205"},
      {"05 Febrero 94", "        "},
      {"05 Febrero.. 94", "        "},
      {"05 Abr 94", "19940405"},
      {"05 Abrl 94", "        "},
      {"05 Abrilxxxxxxxxxxx 94", "        "},
      {"05 Ene 94", "        "},
      {"05  94", "19940505"},  // the empty name of the fifth month
      {"05 Octubre 94", "19941005"},
      {"05 Octubr 94", "        "},
      {"05 Octubres 94", "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.date, ParseLine(LineWithDate(c.text), settings).date);
  }
  // A name with blanks in it reads only where the blank separates nothing.
  EXPECT_EQ("        ", ParseLine(LineWithDate("05 Marzo de 1994 sin 94"), settings).date);
  settings.separator = '/';
  EXPECT_EQ("19940305", ParseLine(LineWithDate("05/Marzo de 1994 sin/94"), settings).date);
  EXPECT_EQ("19940405", ParseLine(LineWithDate("05/Abr/94"), settings).date);
}

// A zero byte as the separator: the end of the line ends the name as the zero byte would.
TEST(DateFieldParserTest, ZeroSeparatorEndsTheMonthAtTheLinesEnd) {
  using namespace std::string_literals;
  const struct {
    const char* order;
    std::string date;  // at the end of the line
    const char* read;
  } cases[] = {
      {"DAM", "05\094\0Ene\0"s, "19940105"}, {"DAM", "05\094\0Ene\0x\0"s, "19940105"},
      {"DAM", "05\094\0En\0"s, "        "},  {"DMA", "05\0Ene\094"s, "19940105"},  // the usual order
      {"DMA", "05\0En\094"s, "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order + (" " + std::to_string(c.date.size())));
    Settings settings;
    settings.separator = '\0';
    std::strcpy(settings.dateOrder, c.order);
    EXPECT_EQ(c.read, ParseLine(std::string(64, 'x') + c.date, settings).date);
  }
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

// A sender's line as an export or screen row 2 holds it: the name from 8, the address 2:341/14.7 from
// 44 to 53, and `text` from `column` on, with blanks between.
std::string SenderLine(int column, const std::string& text) {
  std::string line = "From  : Juan P\x82rez";  // Pérez
  line.resize(44, ' ');
  line += "2:341/14.7";
  line.resize(column, ' ');
  return line + text;
}

Parsed SearchLine(const std::string& line, int firstPosition, const Settings& settings) {
  // Bytes after the line that would complete a date cut by its end, or lengthen its year.
  const std::string buffer = line + "96 ";
  msgdb::MessageRecord record;
  std::memset(record.Field(msgdb::kDateField), '?', 8);  // must be overwritten either way
  const DateParseResult result =
      DateFieldParser::Search(std::string_view(buffer).substr(0, line.size()), firstPosition, settings, record);
  return {result, std::string(record.Text(msgdb::kDateField))};
}

TEST(DateFieldParserTest, SearchFindsTheFirstDateThatReadsFromTheFirstPosition) {
  const struct {
    int column;  // where `text` begins in the sender's line
    const char* text;
    int firstPosition;
    const char* date;  // DATE after the search; blanks when nothing reads
  } cases[] = {
      {60, "Thu 23 Jan 92 21:46", 54, "19920123"},  // a weekday before it: the day at 64
      {60, "13 Apr 96  17:56:00", 54, "19960413"},
      {61, "12 Jan 98 21:05:32", 54, "19980112"},
      {64, "05 Ene 94", 54, "19940105"},  // the settings' names
      {64, "13 Aug 96", 54, "19960813"},  // the English names the default ones lack
      {64, "13 Dec 96", 54, "19961213"},
      {64, "13 Apr 96", 0, "19960413"},    // the address before it reads as no date
      {64, "13 Apr 96", 64, "19960413"},   // begins at the first position
      {64, "13 Apr 96", 65, "        "},   // begins before it
      {64, "13 Apr 96", 200, "        "},  // past the end of the line
      {64, "sin fecha", 54, "        "},   // no digit after a blank
      {64, "21:46:00", 54, "        "},    // a time is no date
      {58, "21:46 13 Apr 96", 54, "19960413"},
      {56, "13 Apr 96 14 May 97", 54, "19960413"},  // the first of two
      {56, "13 Apr 96 14 May 97", 57, "19970514"},  // the first from the first position on
      {64, "31 Apr 96 01 May 96", 54, "19960501"},  // a day that does not exist reads as no date
      {64, "13 Apr 9", 54, "        "},             // cut by the end of the line
      {64, "13 Apr", 54, "        "},
      {64, "01 Ene 19", 54, "20190101"},   // the year ends with the line
      {63, "x13 Apr 96", 54, "        "},  // a digit inside a word
      {64, "13 apr 96", 54, "        "},   // English names are whole and case-sensitive too
      {64, "13 April 96", 54, "        "},
      {64, "32 Jan 96", 54, "        "},
      {59, "Thu  5 Jan 92 21:46", 54, "19920105"},  // a day of one digit after a blank
      {64, " 5 Jan 92", 54, "19920105"},
  };
  const Settings defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " \"" + c.text + "\" from " + std::to_string(c.firstPosition));
    const Parsed parsed = SearchLine(SenderLine(c.column, c.text), c.firstPosition, defaults);
    EXPECT_EQ(c.date, parsed.date);
    EXPECT_EQ(c.date[0] == ' ' ? DateParseResult::kFailed : DateParseResult::kOk, parsed.result);
  }
}

TEST(DateFieldParserTest, SearchTriesTheSettingsNamesBeforeTheEnglishOnes) {
  Settings settings;
  std::strcpy(settings.monthNames[11].data(), "Jan");  // December spelt as the English January
  std::strcpy(settings.monthNames[3].data(), "Abril");
  const struct {
    const char* text;
    const char* date;
  } cases[] = {
      {"13 Jan 96", "19961213"},    // the settings' December, not the English January
      {"13 Abril 96", "19960413"},  // the settings' own name
      {"13 Apr 96", "19960413"},    // the English name still reads
      {"13 Dic 96", "        "},    // the default it replaced does not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.date, SearchLine(SenderLine(64, c.text), 54, settings).date);
  }
}

TEST(DateFieldParserTest, ParseAtReadsFromItsPositionWithTheNamesItIsGiven) {
  const Settings defaults;  // the date column is 64
  const struct {
    int column;  // where "13 Apr 96" begins
    std::int16_t position;
    MonthNames names;
    const char* date;
  } cases[] = {
      {64, 64, MonthNames::kSettingsThenEnglish, "19960413"},
      {64, 64, MonthNames::kSettings, "        "},
      {60, 60, MonthNames::kSettingsThenEnglish, "19960413"},
      {60, 64, MonthNames::kSettingsThenEnglish, "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " at " + std::to_string(c.position));
    const std::string line = std::string(c.column, 'x') + "13 Apr 96";
    msgdb::MessageRecord record;
    std::memset(record.Field(msgdb::kDateField), '?', 8);
    const DateParseResult result =
        DateFieldParser::ParseAt(DateSource::FromLine(line), c.position, defaults, c.names, record);
    EXPECT_EQ(c.date, std::string(record.Text(msgdb::kDateField)));
    EXPECT_EQ(c.date[0] == ' ' ? DateParseResult::kFailed : DateParseResult::kOk, result);
  }
  // Parse reads at the column with the settings' names only.
  EXPECT_EQ("        ", ParseLine(LineWithDate("13 Apr 96"), defaults).date);
}

// Positions are 16-bit: the character after the last one, 32767, reads as a zero byte, whatever the
// line holds there.
TEST(DateFieldParserTest, ParseAtReadsNothingPastTheLastPosition) {
  const Settings defaults;
  const struct {
    std::int16_t position;  // where "05 Ene 1994" begins
    const char* date;
  } cases[] = {
      {32757, "19940105"},  // its last digit at 32767
      {32758, "        "},  // its last digit past it
      {32759, "20190105"},  // "19" at 32766, the year's third digit past it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const std::string line = std::string(static_cast<std::size_t>(c.position), 'x') + "05 Ene 1994";
    msgdb::MessageRecord record;
    std::memset(record.Field(msgdb::kDateField), '?', 8);
    const DateParseResult result =
        DateFieldParser::ParseAt(DateSource::FromLine(line), c.position, defaults, MonthNames::kSettings, record);
    EXPECT_EQ(c.date, std::string(record.Text(msgdb::kDateField)));
    EXPECT_EQ(c.date[0] == ' ' ? DateParseResult::kFailed : DateParseResult::kOk, result);
  }
}

}  // namespace
}  // namespace settings
