#ifndef SETTINGS_DATE_FIELD_PARSER_H_
#define SETTINGS_DATE_FIELD_PARSER_H_

#include <cstdint>

#include "msgdb/message_record.h"
#include "settings/date_source.h"
#include "settings/settings.h"

namespace settings {

// Result of the date parser and of each of its readers.
enum class [[nodiscard]] DateParseResult : std::int8_t{
    kOk = 0,
    kFailed = 1,
};

// Reads a header date laid out by the settings (position, separator, order, month names) and
// writes it as YYYYMMDD into DATE. Only dates that exist are accepted.
struct DateFieldParser {
  // DATE gets the date, or eight blanks on failure.
  static DateParseResult Parse(const DateSource& source, const Settings& settings, msgdb::MessageRecord& record);
  // Each reader starts at `position`, advances it past what it read and its separator, and gives
  // the value.
  static DateParseResult ParseDay(const DateSource& source, const Settings& settings, std::int16_t& position,
                                  std::int16_t& day);
  static DateParseResult ParseMonth(const DateSource& source, const Settings& settings, std::int16_t& position,
                                    std::int16_t& month);
  static DateParseResult ParseYear(const DateSource& source, const Settings& settings, std::int16_t& position,
                                   std::int16_t& year);
};

}  // namespace settings

#endif  // SETTINGS_DATE_FIELD_PARSER_H_
