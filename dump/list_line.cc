#include "dump/list_line.h"

#include <algorithm>
#include <cstring>

#include "dump/field_text.h"

namespace dump {
namespace {

constexpr int kDateColumn = 10;      // YYYY-MM-DD
constexpr int kNarrowestText = 6;    // each text column gets at least this many
constexpr int kNarrowestWidth = 40;  // what a narrower terminal is laid out as
// The shares of what the texts have, in percent; the subject takes the rest.
constexpr int kAreaSharePercent = 25;
constexpr int kSenderSharePercent = 30;

// Copies the whole field, of a width known here, and steps over its column: what the field holds
// past its text is its fill, the blanks that the column needs, and a longer text is cut.
template <int kWidth>
char* PutColumn(char* out, const char* field, int width) {
  std::memcpy(out, field, kWidth);
  return out + width;
}

int DigitsOf(std::uint32_t number) {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ListColumns ColumnsFor(int width, std::uint32_t recordCount) {
  const int digits = DigitsOf(recordCount);
  // What the texts share: the width less the number, the date and the four blanks between columns.
  const int texts = std::max(width, kNarrowestWidth) - digits - kDateColumn - 4;
  ListColumns columns{};
  columns.number = digits;
  columns.area = std::clamp(texts * kAreaSharePercent / 100, kNarrowestText, msgdb::kAreaField.width);
  columns.sender = std::clamp(texts * kSenderSharePercent / 100, kNarrowestText, msgdb::kFromField.width);
  columns.subject = std::clamp(texts - columns.area - columns.sender, kNarrowestText, msgdb::kSubjectField.width);
  return columns;
}

std::size_t FormatListLine(char* line, const ListColumns& columns, std::uint32_t number,
                           const msgdb::MessageRecord& record) {
  // The number right-aligned in its column (or wider, should the column be too narrow), written
  // from its last digit backwards.
  constexpr int kWidestNumber = 10;
  std::memset(line, ' ', kWidestNumber);
  char* out = line + std::min(std::max(columns.number, DigitsOf(number)), kWidestNumber);
  char* digit = out;
  do {
    *--digit = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  *out++ = ' ';
  const char* date = record.bytes.data() + msgdb::kDateField.offset;
  static_assert(msgdb::kDateField.width == 8, "YYYYMMDD");
  if (IsDigits(record.Text(msgdb::kDateField))) {
    const char dashed[kDateColumn] = {date[0], date[1], date[2], date[3], '-', date[4], date[5], '-', date[6], date[7]};
    std::memcpy(out, dashed, kDateColumn);
  } else {
    std::memcpy(out, date, msgdb::kDateField.width);
    std::memcpy(out + msgdb::kDateField.width, "  ", kDateColumn - msgdb::kDateField.width);
  }
  out += kDateColumn;
  *out++ = ' ';
  static_assert(kListLineRoom - kListLineLimit >= msgdb::kSubjectField.width, "room for a field copied whole");
  out = PutColumn<msgdb::kAreaField.width>(out, record.bytes.data() + msgdb::kAreaField.offset, columns.area);
  *out++ = ' ';
  out = PutColumn<msgdb::kFromField.width>(out, record.bytes.data() + msgdb::kFromField.offset, columns.sender);
  *out++ = ' ';
  const std::size_t subject =
      std::min(WithoutFill(record.Text(msgdb::kSubjectField)).size(), static_cast<std::size_t>(columns.subject));
  std::memcpy(out, record.bytes.data() + msgdb::kSubjectField.offset, msgdb::kSubjectField.width);
  out += subject;
  // No blanks at the end: those of the columns before a subject that is missing, or cut at a blank.
  while (out > line && out[-1] == ' ') --out;
  return static_cast<std::size_t>(out - line);
}

}  // namespace dump
