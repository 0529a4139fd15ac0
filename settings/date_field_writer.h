#ifndef SETTINGS_DATE_FIELD_WRITER_H_
#define SETTINGS_DATE_FIELD_WRITER_H_

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace settings {

// Lays out a DATE field (YYYYMMDD) as a header date that DateFieldParser reads back by the same
// settings: the parts in the order of dateOrder, the day in two digits, the month by its name and
// the year in four digits. A day and a month are always followed by the separator, which the parser
// needs to find their end; a year only when another part follows, since the parser passes over the
// character after it unexamined.
struct DateFieldWriter {
  // False, and `text` empty, when the field holds no date (not eight digits, or a month outside 1
  // to 12), or when dateOrder lacks one of D, M and A, which the parser never reads a date by.
  static bool Layout(std::string_view date, const Settings& settings, std::string& text);
};

}  // namespace settings

#endif  // SETTINGS_DATE_FIELD_WRITER_H_
