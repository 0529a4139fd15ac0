#ifndef SETTINGS_DATE_FIELD_PARSER_H_
#define SETTINGS_DATE_FIELD_PARSER_H_

#include <cstdint>
#include <string_view>

#include "msgdb/message_record.h"
#include "settings/date_source.h"
#include "settings/settings.h"

namespace settings {

// Result of the date parser and of each of its readers.
enum class [[nodiscard]] DateParseResult : std::int8_t{
    kOk = 0,
    kFailed = 1,
};

// The month names a month is read with: the settings' twelve, or those first and then the English
// "Jan" to "Dec". Either way a name matches as a whole, byte for byte.
enum class MonthNames : std::uint8_t {
  kSettings,
  kSettingsThenEnglish,
};

// Reads a header date laid out by the settings (position, separator, order, month names) and
// writes it as YYYYMMDD into DATE. Only dates that exist are accepted.
struct DateFieldParser {
  // DATE gets the date, or eight blanks on failure. Reads at settings.dateColumn with the settings'
  // month names.
  static DateParseResult Parse(const DateSource& source, const Settings& settings, msgdb::MessageRecord& record);
  // The same, but the date begins at `position` and its month is read with `names`.
  static DateParseResult ParseAt(const DateSource& source, std::int16_t position, const Settings& settings,
                                 MonthNames names, msgdb::MessageRecord& record);
  // Looks along a whole sender's line (without its line end) for a date that does not stand at its
  // column: the first position from `firstPosition` on that holds a digit after a blank and where
  // ParseAt reads (or, for a digit that stands alone, where it reads from the blank before it), with
  // the English month names after the settings' ones. The date lies wholly on the line. DATE gets
  // it, or eight blanks when no position reads.
  static DateParseResult Search(std::string_view line, int firstPosition, const Settings& settings,
                                msgdb::MessageRecord& record);
  // Each reader starts at `position`, advances it past what it read and its separator, and gives
  // the value.
  static DateParseResult ParseDay(const DateSource& source, const Settings& settings, std::int16_t& position,
                                  std::int16_t& day);
  static DateParseResult ParseMonth(const DateSource& source, const Settings& settings, std::int16_t& position,
                                    std::int16_t& month, MonthNames names = MonthNames::kSettings);
  static DateParseResult ParseYear(const DateSource& source, const Settings& settings, std::int16_t& position,
                                   std::int16_t& year);
};

}  // namespace settings

#endif  // SETTINGS_DATE_FIELD_PARSER_H_
