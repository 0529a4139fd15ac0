#include "settings/date_field_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace settings {
namespace {

constexpr int kMonthTextLimit = 25;  // characters collected for a month before giving up

// The most characters a date takes from its first position: a day and its separator, a month of
// kMonthTextLimit characters and its separator, a four-digit year and the character after it.
constexpr int kLongestDate = 3 + kMonthTextLimit + 1 + 5;
// DateSource positions are 16-bit: the search starts no date so far into a line that reading it
// could step past them.
constexpr int kLastSearchPosition = std::numeric_limits<std::int16_t>::max() - kLongestDate;

constexpr const char* kEnglishMonthNames[kMonthCount] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
  static const int kDays[kMonthCount] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void WriteTwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

DateParseResult DateFieldParser::ParseDay(const DateSource& source, const Settings& settings, std::int16_t& position,
                                          std::int16_t& day) {
  const char tens = source.CharAt(position);
  const char units = source.CharAt(static_cast<std::int16_t>(position + 1));
  const char after = source.CharAt(static_cast<std::int16_t>(position + 2));
  position = static_cast<std::int16_t>(position + 3);
  // Two digits, or a blank before a single one: anything else would store a day that is none.
  if (!(IsDigit(tens) || tens == ' ') || !IsDigit(units)) return DateParseResult::kFailed;
  day = static_cast<std::int16_t>((tens == ' ' ? 0 : (tens - '0') * 10) + (units - '0'));
  return after == settings.separator ? DateParseResult::kOk : DateParseResult::kFailed;
}

DateParseResult DateFieldParser::ParseMonth(const DateSource& source, const Settings& settings, std::int16_t& position,
                                            std::int16_t& month, MonthNames names) {
  char text[kMonthTextLimit + 1];
  int length = 0;
  while (length < kMonthTextLimit && source.CharAt(position) != settings.separator) {
    text[length++] = source.CharAt(position);
    position = static_cast<std::int16_t>(position + 1);
  }
  text[length] = '\0';
  if (source.CharAt(position) != settings.separator) return DateParseResult::kFailed;
  position = static_cast<std::int16_t>(position + 1);
  // A zero byte inside the text would end it early and match a shorter name.
  if (std::strlen(text) != static_cast<std::size_t>(length)) return DateParseResult::kFailed;
  for (int index = 0; index < kMonthCount; ++index) {
    if (std::strcmp(text, settings.monthNames[index].data()) == 0) {
      month = static_cast<std::int16_t>(index + 1);
      return DateParseResult::kOk;
    }
  }
  if (names == MonthNames::kSettingsThenEnglish) {
    for (int index = 0; index < kMonthCount; ++index) {
      if (std::strcmp(text, kEnglishMonthNames[index]) == 0) {
        month = static_cast<std::int16_t>(index + 1);
        return DateParseResult::kOk;
      }
    }
  }
  return DateParseResult::kFailed;
}

DateParseResult DateFieldParser::ParseYear(const DateSource& source, const Settings& /*settings*/,
                                           std::int16_t& position, std::int16_t& year) {
  const char first = source.CharAt(position);
  const char second = source.CharAt(static_cast<std::int16_t>(position + 1));
  if (!IsDigit(first) || !IsDigit(second)) return DateParseResult::kFailed;
  const int century = (first - '0') * 10 + (second - '0');
  position = static_cast<std::int16_t>(position + 2);
  const char third = source.CharAt(position);
  if ((century == 19 || century == 20) && IsDigit(third)) {
    // The third digit makes it a four-digit year, so the fourth must be one too.
    const char fourth = source.CharAt(static_cast<std::int16_t>(position + 1));
    if (!IsDigit(fourth)) return DateParseResult::kFailed;
    year = static_cast<std::int16_t>(century * 100 + (third - '0') * 10 + (fourth - '0'));
    position = static_cast<std::int16_t>(position + 2);
  } else {
    year = static_cast<std::int16_t>(century < 80 ? 2000 + century : 1900 + century);
  }
  position = static_cast<std::int16_t>(position + 1);  // the separator after the year, unexamined
  return DateParseResult::kOk;
}

DateParseResult DateFieldParser::Parse(const DateSource& source, const Settings& settings,
                                       msgdb::MessageRecord& record) {
  return ParseAt(source, settings.dateColumn, settings, MonthNames::kSettings, record);
}

DateParseResult DateFieldParser::ParseAt(const DateSource& source, std::int16_t position, const Settings& settings,
                                         MonthNames names, msgdb::MessageRecord& record) {
  record.BlankField(msgdb::kDateField);
  std::int16_t day = 0, month = 0, year = 0;
  bool hasDay = false, hasMonth = false, hasYear = false;
  for (int index = 0; index < 3; ++index) {
    DateParseResult result = DateParseResult::kOk;
    switch (settings.dateOrder[index]) {
      case 'D':
        result = ParseDay(source, settings, position, day);
        hasDay = true;
        break;
      case 'M':
        result = ParseMonth(source, settings, position, month, names);
        hasMonth = true;
        break;
      case 'A':
        result = ParseYear(source, settings, position, year);
        hasYear = true;
        break;
      default:
        break;  // not a part of the date: nothing is read
    }
    if (result != DateParseResult::kOk) return DateParseResult::kFailed;
  }
  // An order without one of the parts leaves nothing to write for it.
  if (!hasDay || !hasMonth || !hasYear) return DateParseResult::kFailed;
  if (day < 1 || day > DaysInMonth(month, year)) return DateParseResult::kFailed;
  char* date = record.Field(msgdb::kDateField);
  WriteTwoDigits(date, year / 100);
  WriteTwoDigits(date + 2, year % 100);
  WriteTwoDigits(date + 4, month);
  WriteTwoDigits(date + 6, day);
  return DateParseResult::kOk;
}

DateParseResult DateFieldParser::Search(std::string_view line, int firstPosition, const Settings& settings,
                                        msgdb::MessageRecord& record) {
  // FromLine reads a zero byte past the line's end, so a date cut by the end never reads.
  const DateSource source = DateSource::FromLine(line);
  const long end = std::min(static_cast<long>(line.size()), static_cast<long>(kLastSearchPosition) + 1);
  for (long position = std::max(firstPosition, 1); position < end; ++position) {
    // A date begins with a digit after a blank; a digit inside a word or a time begins none. A
    // digit that stands alone may be a day written after a blank, as at the date's column.
    if (!IsDigit(line[position]) || line[position - 1] != ' ') continue;
    const bool standsAlone = position + 1 >= static_cast<long>(line.size()) || !IsDigit(line[position + 1]);
    for (const long start : {position, standsAlone ? position - 1 : position}) {
      if (ParseAt(source, static_cast<std::int16_t>(start), settings, MonthNames::kSettingsThenEnglish, record) ==
          DateParseResult::kOk) {
        return DateParseResult::kOk;
      }
    }
  }
  record.BlankField(msgdb::kDateField);
  return DateParseResult::kFailed;
}

}  // namespace settings
