#include "dump/list_line.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace dump {
namespace {

constexpr int kDateColumn = 10;      // YYYY-MM-DD
constexpr int kNarrowestText = 6;    // each text column gets at least this many
constexpr int kNarrowestWidth = 40;  // what a narrower terminal is laid out as
// The shares of what the texts have, in percent; the subject takes the rest.
constexpr int kAreaSharePercent = 25;
constexpr int kSenderSharePercent = 30;

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in memory is the word's lowest");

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

// Whether each of the eight bytes is a digit. Below 0x80, adding 0x50 reaches the high bit from
// 0x30 on and adding 0x46 from 0x3A on, and neither carries into the next byte; a byte of 0x80 and
// up fails the first test, whatever it carries.
bool AreDigits(std::uint64_t bytes) {
  return ((bytes | (bytes + 0x46 * kOnes)) & kHighBits) == 0 && ((bytes + 0x50 * kOnes) & kHighBits) == kHighBits;
}

// The line's end without the blanks before it, looked at eight bytes at a time: in a word that is
// not all blanks, the last byte that is none is the highest byte that differs from a blank.
char* WithoutBlanksBefore(char* end, const char* line) {
  for (std::uint64_t word = 0; end - line >= 8; end -= 8) {
    std::memcpy(&word, end - 8, sizeof word);
    const std::uint64_t others = word ^ kEightBlanks;
    if (others != 0) return end - __builtin_clzll(others) / 8;
  }
  while (end > line && end[-1] == ' ') --end;
  return end;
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

ListLines::ListLines(const ListColumns& listColumns) : columns(listColumns) {
  assert(columns.area <= msgdb::kAreaField.width && columns.sender <= msgdb::kFromField.width &&
         columns.subject <= msgdb::kSubjectField.width);
  SetNumber(0);
}

void ListLines::SetNumber(std::uint32_t number) {
  shownNumber = number;
  numberWidth = std::min(std::max(columns.number, DigitsOf(number)), kWidestNumber);
  std::memset(line, ' ', static_cast<std::size_t>(numberWidth));
  char* digit = line + numberWidth;
  do {
    *--digit = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
}

void ListLines::CountOn() {
  ++shownNumber;
  for (char* digit = line + numberWidth - 1;; --digit) {
    if (*digit == ' ') {  // a carry into the blank before the first digit
      *digit = '1';
      return;
    }
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
    if (digit == line) {  // a carry out of a full column: a digit more than it holds
      SetNumber(shownNumber);
      return;
    }
  }
}

std::string_view ListLines::Format(std::uint32_t number, const msgdb::MessageRecord& record) {
  // The next number is counted on; any other one is written anew. Ten digits never carry further.
  if (number != 0 && number - 1 == shownNumber) {
    CountOn();
  } else if (number != shownNumber) {
    SetNumber(number);
  }
  char* out = line + numberWidth;
  *out++ = ' ';

  static_assert(msgdb::kDateField.width == 8, "YYYYMMDD, a word");
  std::uint64_t date;
  std::memcpy(&date, record.bytes.data() + msgdb::kDateField.offset, sizeof date);
  if (AreDigits(date)) {
    // YYYY-MM-DD: the year's four bytes, a dash, the month's two, a dash, and then the day's two.
    const std::uint64_t yearAndMonth =
        (date & 0xFFFFFFFFu) | std::uint64_t{'-'} << 32 | (date & 0xFFFF00000000u) << 8 | std::uint64_t{'-'} << 56;
    const auto day = static_cast<std::uint16_t>(date >> 48);
    std::memcpy(out, &yearAndMonth, sizeof yearAndMonth);
    std::memcpy(out + sizeof yearAndMonth, &day, sizeof day);
  } else {
    std::memcpy(out, &date, sizeof date);
    std::memcpy(out + sizeof date, "  ", kDateColumn - sizeof date);
  }
  out += kDateColumn;
  *out++ = ' ';
  static_assert(kListLineRoom - kListLineLimit >= msgdb::kSubjectField.width, "room for a field copied whole");
  out = PutColumn<msgdb::kAreaField.width>(out, record.bytes.data() + msgdb::kAreaField.offset, columns.area);
  *out++ = ' ';
  out = PutColumn<msgdb::kFromField.width>(out, record.bytes.data() + msgdb::kFromField.offset, columns.sender);
  *out++ = ' ';
  // The subject's column whole: the blanks that fill the field, and those before a subject that is
  // missing or cut at a blank, all go with the blanks at the line's end.
  out = PutColumn<msgdb::kSubjectField.width>(out, record.bytes.data() + msgdb::kSubjectField.offset, columns.subject);
  return std::string_view(line, static_cast<std::size_t>(WithoutBlanksBefore(out, line) - line));
}

}  // namespace dump
