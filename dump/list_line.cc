#include "dump/list_line.h"

#include <algorithm>
#include <charconv>

#include "dump/field_text.h"

namespace dump {
namespace {

constexpr int kDateColumn = 10;      // YYYY-MM-DD
constexpr int kNarrowestText = 6;    // each text column gets at least this many
constexpr int kNarrowestWidth = 40;  // what a narrower terminal is laid out as
// The shares of what the texts have, in percent; the subject takes the rest.
constexpr int kAreaSharePercent = 25;
constexpr int kSenderSharePercent = 30;

void AppendColumn(std::string& line, std::string_view text, int width) {
  const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(width));
  line.append(text.data(), shown);
  line.append(static_cast<std::size_t>(width) - shown, ' ');
}

bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ListColumns ColumnsFor(int width, std::uint32_t recordCount) {
  int digits = 1;
  for (std::uint32_t rest = recordCount; rest >= 10; rest /= 10) ++digits;
  // What the texts share: the width less the number, the date and the four blanks between columns.
  const int texts = std::max(width, kNarrowestWidth) - digits - kDateColumn - 4;
  ListColumns columns{};
  columns.number = digits;
  columns.area = std::clamp(texts * kAreaSharePercent / 100, kNarrowestText, msgdb::kAreaField.width);
  columns.sender = std::clamp(texts * kSenderSharePercent / 100, kNarrowestText, msgdb::kFromField.width);
  columns.subject = std::clamp(texts - columns.area - columns.sender, kNarrowestText, msgdb::kSubjectField.width);
  return columns;
}

void AppendListLine(std::string& line, const ListColumns& columns, std::uint32_t number,
                    const msgdb::MessageRecord& record) {
  char digits[16];
  const auto converted = std::to_chars(digits, digits + sizeof digits, number);
  const auto length = static_cast<int>(converted.ptr - digits);
  if (length < columns.number) line.append(static_cast<std::size_t>(columns.number - length), ' ');
  line.append(digits, static_cast<std::size_t>(length));
  line += ' ';
  const std::string_view date = record.Text(msgdb::kDateField);
  if (IsDigits(date)) {
    line.append(date.substr(0, 4)).append(1, '-').append(date.substr(4, 2)).append(1, '-').append(date.substr(6, 2));
  } else {
    AppendColumn(line, date, kDateColumn);
  }
  line += ' ';
  AppendColumn(line, WithoutFill(record.Text(msgdb::kAreaField)), columns.area);
  line += ' ';
  AppendColumn(line, WithoutFill(record.Text(msgdb::kFromField)), columns.sender);
  line += ' ';
  const std::string_view subject = WithoutFill(record.Text(msgdb::kSubjectField));
  line.append(subject.data(), std::min(subject.size(), static_cast<std::size_t>(columns.subject)));
  // No blanks at the end, where a subject is missing or ends in blanks of its own.
  line.resize(line.find_last_not_of(' ') + 1);
}

}  // namespace dump
