/*
 * Turns an eight-digit date into header text. The field and the order are checked before anything
 * is appended, so a refused date leaves the text empty.
 */
#include "settings/date_field_writer.h"

#include <cstring>

#include "msgdb/message_record.h"

namespace settings {
namespace {

constexpr int kPartCount = 3;

bool IsDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool DateFieldWriter::Layout(std::string_view date, const Settings& settings, std::string& text) {
  text.clear();
  static_assert(msgdb::kDateField.width == 8, "DATE is YYYYMMDD");
  if (date.size() != static_cast<std::size_t>(msgdb::kDateField.width) || !IsDigits(date)) return false;
  // In 19940105 characters 4 and 5 give 0 * 10 + 1 = 1, named by monthNames[0]; the range check
  // keeps that index between 0 and kMonthCount - 1.
  const int month = (date[4] - '0') * 10 + (date[5] - '0');
  if (month < 1 || month > kMonthCount) return false;
  const std::string_view order(settings.dateOrder, std::strlen(settings.dateOrder));
  // Finding three different letters also proves that the order has at least three characters,
  // which the loop below indexes.
  for (const char part : {'D', 'M', 'A'}) {
    if (order.find(part) == std::string_view::npos) return false;
  }
  for (int index = 0; index < kPartCount; ++index) {
    switch (settings.dateOrder[index]) {
      case 'D':
        text.append(date.substr(6, 2));
        text += settings.separator;
        break;
      case 'M':
        text.append(settings.monthNames[month - 1].data());
        text += settings.separator;
        break;
      case 'A':
        text.append(date.substr(0, 4));
        if (index + 1 < kPartCount) text += settings.separator;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace settings
