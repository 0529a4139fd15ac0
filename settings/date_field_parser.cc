#include "settings/date_field_parser.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "text/two_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A year as its century and its year in that century, 1994 as 19 and 94.
struct Year {
  int century = 0;
  int inCentury = 0;
  int Whole() const { return century * 100 + inCentury; }
  // Every fourth year, but of the years that end a century only every fourth one.
  bool IsLeap() const { return inCentury % 4 == 0 && (inCentury != 0 || century % 4 == 0); }
};

// Whether `day` of `month` (1 to 12) exists in `year`.
bool DayExists(int day, int month, Year year) {
  static const int kDays[kMonthCount + 1] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day >= 1 && day <= kDays[month]) return true;
  return month == 2 && day == 29 && year.IsLeap();
}

// A word's lowest 0 to 8 bytes, by their count.
struct LowBytes {
  std::uint64_t masks[9];
  constexpr LowBytes() : masks() {
    for (int count = 0; count < 8; ++count) masks[count] = (std::uint64_t{1} << (8 * count)) - 1;
    masks[8] = ~std::uint64_t{0};
  }
};
constexpr LowBytes kLowBytes;

// The English names packed, the first character the lowest byte.
struct EnglishNames {
  std::uint64_t words[kMonthCount];
  constexpr EnglishNames() : words() {
    for (int month = 0; month < kMonthCount; ++month) {
      for (int index = 0; index < 3; ++index) {
        words[month] |= static_cast<std::uint64_t>(static_cast<unsigned char>(kEnglishMonthNames[month][index]))
                        << (8 * index);
      }
    }
  }
};
constexpr EnglishNames kEnglishNames;

// A name read from a date, with the zero byte that ends it, packed eight bytes to a word, the
// first the lowest; the masks keep the bytes it has of each word.
struct PackedName {
  static constexpr int kWords = (kMonthNameBytes + 7) / 8;
  static constexpr std::size_t kReach = 8 * kWords;  // the bytes read from the name's first one on
  std::uint64_t words[kWords] = {};
  std::uint64_t masks[kWords] = {};
  int wordCount = 0;

  // The `length` characters at `name`, none of them a zero byte, fewer than kMonthNameBytes; kReach
  // bytes from `name` on may be read.
  PackedName(const char* name, std::size_t length) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in memory is the word's lowest");
    const std::size_t bytes = length + 1;
    wordCount = static_cast<int>((bytes + 7) / 8);
    for (int word = 0; word < kWords; ++word) {
      const std::size_t first = 8 * static_cast<std::size_t>(word);
      std::memcpy(&words[word], name + first, sizeof words[word]);
      words[word] &= BytesMask(length > first ? length - first : 0);
      masks[word] = BytesMask(bytes > first ? bytes - first : 0);
    }
  }

  // A word's lowest `count` bytes, all of them from 8 on.
  static std::uint64_t BytesMask(std::size_t count) { return kLowBytes.masks[count >= 8 ? 8 : count]; }

  // Whether the zero-terminated name in `room` (kMonthNameBytes) is this one: its bytes up to this
  // one's zero byte are the same, that zero included, whatever follows in the room.
  bool Is(const std::array<char, kMonthNameBytes>& room) const {
    static_assert(kMonthNameBytes == 20, "two whole words and four bytes of a third");
    std::uint64_t first = 0, second = 0;
    std::uint32_t third = 0;
    std::memcpy(&first, room.data(), sizeof first);
    if (((first ^ words[0]) & masks[0]) != 0) return false;
    if (wordCount == 1) return true;
    std::memcpy(&second, room.data() + 8, sizeof second);
    if (((second ^ words[1]) & masks[1]) != 0) return false;
    if (wordCount == 2) return true;
    std::memcpy(&third, room.data() + 16, sizeof third);
    if (((third ^ words[2]) & masks[2]) != 0) return false;
    return true;
  }
};

// The month whose name is `name`, a text without zero bytes: 1 to 12, or 0 for none.
// PackedName::kReach bytes from `name` on may be read.
int MonthNamed(std::string_view name, const Settings& settings, MonthNames names) {
  // No name is as long as kMonthNameBytes: it ends with its zero byte in that room.
  if (name.size() >= static_cast<std::size_t>(kMonthNameBytes)) return 0;
  const PackedName packed(name.data(), name.size());
  for (int index = 0; index < kMonthCount; ++index) {
    if (packed.Is(settings.monthNames[index])) return index + 1;
  }
  if (names == MonthNames::kSettingsThenEnglish && name.size() == 3) {
    for (int index = 0; index < kMonthCount; ++index) {
      if (kEnglishNames.words[index] == packed.words[0]) return index + 1;
    }
  }
  return 0;
}

// The same for a name shorter than 8 characters: `name` its bytes, the first the lowest, and zero
// bytes from its length on; `mask` keeps the bytes of the name and of the zero byte after it.
inline int ShortMonthNamed(std::uint64_t name, std::uint64_t mask, std::size_t length, const Settings& settings,
                           MonthNames names) {
  if (length == 3) {
    // The usual names have three characters: with their zero byte, a room's first four bytes.
    const auto withZero = static_cast<std::uint32_t>(name);
    for (int index = 0; index < kMonthCount; ++index) {
      std::uint32_t room = 0;
      std::memcpy(&room, settings.monthNames[index].data(), sizeof room);
      if (room == withZero) return index + 1;
    }
  } else {
    for (int index = 0; index < kMonthCount; ++index) {
      std::uint64_t room = 0;
      std::memcpy(&room, settings.monthNames[index].data(), sizeof room);
      if (((room ^ name) & mask) == 0) return index + 1;
    }
  }
  if (names == MonthNames::kSettingsThenEnglish && length == 3) {
    for (int index = 0; index < kMonthCount; ++index) {
      if (kEnglishNames.words[index] == name) return index + 1;
    }
  }
  return 0;
}

// Where the first separator or zero byte stands in the 8 bytes at `text`: 0 to 7, or 8 for none.
inline std::size_t NameEndInWord(const char* text, char separator) {
#if defined(__SSE2__)
  // The 8 bytes in the lower half; the upper half is zero bytes, so bit 8 is always set.
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
  const __m128i ends =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(separator)), _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
  return static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(ends))));
#else
  std::uint64_t word = 0;
  std::memcpy(&word, text, sizeof word);
  // The zero bytes of a word, each as its highest bit. Only the lowest set bit is sure to mark a
  // zero byte: a borrow from it may mark bytes above it that are none.
  const auto zeroBytes = [](std::uint64_t value) { return (value - 0x0101010101010101) & ~value & 0x8080808080808080; };
  const std::uint64_t ends =
      zeroBytes(word ^ (std::uint64_t{0x0101010101010101} * static_cast<unsigned char>(separator))) | zeroBytes(word);
  return ends == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(ends)) / 8;
#endif
}

}  // namespace

// The readers, inline in ParseAt. They read the characters of a window: those from a position of
// the source on, as its CharAt gives them, a zero byte wherever the source has none. `at` is the
// position in the window.
namespace {

// The characters a window holds: enough for a date in any order of its parts, three months at most.
constexpr int kWindowChars = 3 * (kMonthTextLimit + 1) + static_cast<int>(PackedName::kReach);

inline DateParseResult ReadDay(const char* window, const Settings& settings, int& at, std::int16_t& day) {
  const char tens = window[at];
  const char units = window[at + 1];
  const char after = window[at + 2];
  at += 3;
  // Two digits, or a blank before a single one: anything else would store a day that is none.
  if (!(IsDigit(tens) || tens == ' ') || !IsDigit(units)) return DateParseResult::kFailed;
  day = static_cast<std::int16_t>((tens == ' ' ? 0 : (tens - '0') * 10) + (units - '0'));
  return after == settings.separator ? DateParseResult::kOk : DateParseResult::kFailed;
}

inline DateParseResult ReadMonth(const char* window, const Settings& settings, int& at, std::int16_t& month,
                                 MonthNames names) {
  // The name is the text up to the separator, at most kMonthTextLimit characters; past the end of
  // the source the characters read as zero bytes, which end it as a separator only when that is a
  // zero byte too.
  const char* const text = window + at;
  static_assert(PackedName::kReach >= 8, "a window holds a word from the month's first character on");
  const std::size_t end = NameEndInWord(text, settings.separator);
  if (end < 8) {
    // A name shorter than 8 characters: one word holds it and the zero byte that ends it in a room.
    if (text[end] != settings.separator) return DateParseResult::kFailed;  // a zero byte ends it
    at += static_cast<int>(end) + 1;
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    const int named = ShortMonthNamed(word & kLowBytes.masks[end], kLowBytes.masks[end + 1], end, settings, names);
    if (named == 0) return DateParseResult::kFailed;
    month = static_cast<std::int16_t>(named);
    return DateParseResult::kOk;
  }
  std::size_t length = 0;
  while (length <= static_cast<std::size_t>(kMonthTextLimit) && text[length] != settings.separator) {
    // A zero byte inside the text would end it early and match a shorter name.
    if (text[length] == '\0') return DateParseResult::kFailed;
    ++length;
  }
  if (length > static_cast<std::size_t>(kMonthTextLimit)) return DateParseResult::kFailed;
  at += static_cast<int>(length) + 1;
  const int named = MonthNamed(std::string_view(text, length), settings, names);
  if (named == 0) return DateParseResult::kFailed;
  month = static_cast<std::int16_t>(named);
  return DateParseResult::kOk;
}

inline DateParseResult ReadYear(const char* window, int& at, Year& year) {
  const char first = window[at];
  const char second = window[at + 1];
  if (!IsDigit(first) || !IsDigit(second)) return DateParseResult::kFailed;
  const int leading = (first - '0') * 10 + (second - '0');
  at += 2;
  const char third = window[at];
  if ((leading == 19 || leading == 20) && IsDigit(third)) {
    // The third digit makes it a four-digit year, so the fourth must be one too.
    const char fourth = window[at + 1];
    if (!IsDigit(fourth)) return DateParseResult::kFailed;
    year.century = leading;
    year.inCentury = (third - '0') * 10 + (fourth - '0');
    at += 2;
  } else {
    year.century = leading < 80 ? 20 : 19;
    year.inCentury = leading;
  }
  at += 1;  // the separator after the year, unexamined
  return DateParseResult::kOk;
}

// Writes the date into DATE when it exists.
inline DateParseResult WriteDate(int day, int month, Year year, msgdb::MessageRecord& record) {
  if (!DayExists(day, month, year)) return DateParseResult::kFailed;
  char* date = record.Field(msgdb::kDateField);
  text::WriteTwoDigits(date, static_cast<unsigned>(year.century));
  text::WriteTwoDigits(date + 2, static_cast<unsigned>(year.inCentury));
  text::WriteTwoDigits(date + 4, static_cast<unsigned>(month));
  text::WriteTwoDigits(date + 6, static_cast<unsigned>(day));
  return DateParseResult::kOk;
}

// Whether `order` is the usual one, day, month and year.
inline bool IsDayMonthYear(const char (&order)[4]) {
  std::uint32_t parts = 0;
  std::memcpy(&parts, order, sizeof parts);
  return (parts & 0xFFFFFF) == ('D' | 'M' << 8 | 'A' << 16);  // the first three, the first the lowest
}

// The characters a window holds for a date in the usual order: the day and its separator, and a
// month from the fourth on as its reader looks at it, whatever it holds; a month that reads has
// fewer than kMonthNameBytes characters, so its separator and a four-digit year fit as well.
constexpr int kDayMonthYearChars = 32;
static_assert(3 + kMonthTextLimit + 1 <= kDayMonthYearChars, "the characters a month is looked for in");
static_assert(3 + static_cast<int>(PackedName::kReach) <= kDayMonthYearChars, "the bytes a name is matched with");
static_assert(3 + kMonthNameBytes + 4 <= kDayMonthYearChars, "the year after the longest name that reads");

// ParseAt for a date in the usual order, from a smaller window.
inline DateParseResult ParseDayMonthYear(const DateSource& source, std::int16_t position, const Settings& settings,
                                         MonthNames names, msgdb::MessageRecord& record) {
  char window[kDayMonthYearChars];
  source.CopyFrom(position, window);
  int at = 0;
  std::int16_t day = 0, month = 0;
  Year year;
  if (ReadDay(window, settings, at, day) != DateParseResult::kOk ||
      ReadMonth(window, settings, at, month, names) != DateParseResult::kOk ||
      ReadYear(window, at, year) != DateParseResult::kOk) {
    return DateParseResult::kFailed;
  }
  return WriteDate(day, month, year, record);
}

// ParseAt for a date in any order of the settings, the parts read as the order names them. Kept
// out of ParseAt so that the usual order runs without what this one needs.
__attribute__((noinline)) DateParseResult ParseInOrder(const DateSource& source, std::int16_t position,
                                                       const Settings& settings, MonthNames names,
                                                       msgdb::MessageRecord& record) {
  std::int16_t day = 0, month = 0;
  Year year;
  bool hasDay = false, hasMonth = false, hasYear = false;
  // The three parts read on from each other: one window holds them.
  char window[kWindowChars];
  source.CopyFrom(position, window);
  int at = 0;
  for (int index = 0; index < 3; ++index) {
    DateParseResult result = DateParseResult::kOk;
    switch (settings.dateOrder[index]) {
      case 'D':
        result = ReadDay(window, settings, at, day);
        hasDay = true;
        break;
      case 'M':
        result = ReadMonth(window, settings, at, month, names);
        hasMonth = true;
        break;
      case 'A':
        result = ReadYear(window, at, year);
        hasYear = true;
        break;
      default:
        break;  // not a part of the date: nothing is read
    }
    if (result != DateParseResult::kOk) return DateParseResult::kFailed;
  }
  // An order without one of the parts leaves nothing to write for it.
  if (!hasDay || !hasMonth || !hasYear) return DateParseResult::kFailed;
  return WriteDate(day, month, year, record);
}

// Runs `readPart` on a window from `position` and moves the position past what it read.
template <typename ReadPart>
DateParseResult ReadOne(const DateSource& source, std::int16_t& position, ReadPart readPart) {
  char window[kWindowChars];
  source.CopyFrom(position, window);
  int at = 0;
  const DateParseResult result = readPart(window, at);
  position = static_cast<std::int16_t>(position + at);
  return result;
}

}  // namespace

DateParseResult DateFieldParser::ParseDay(const DateSource& source, const Settings& settings, std::int16_t& position,
                                          std::int16_t& day) {
  return ReadOne(source, position, [&](const char* window, int& at) { return ReadDay(window, settings, at, day); });
}

DateParseResult DateFieldParser::ParseMonth(const DateSource& source, const Settings& settings, std::int16_t& position,
                                            std::int16_t& month, MonthNames names) {
  return ReadOne(source, position,
                 [&](const char* window, int& at) { return ReadMonth(window, settings, at, month, names); });
}

DateParseResult DateFieldParser::ParseYear(const DateSource& source, const Settings& /*settings*/,
                                           std::int16_t& position, std::int16_t& year) {
  return ReadOne(source, position, [&](const char* window, int& at) {
    Year read;
    const DateParseResult result = ReadYear(window, at, read);
    if (result == DateParseResult::kOk) year = static_cast<std::int16_t>(read.Whole());
    return result;
  });
}

DateParseResult DateFieldParser::Parse(const DateSource& source, const Settings& settings,
                                       msgdb::MessageRecord& record) {
  return ParseAt(source, settings.dateColumn, settings, MonthNames::kSettings, record);
}

DateParseResult DateFieldParser::ParseAt(const DateSource& source, std::int16_t position, const Settings& settings,
                                         MonthNames names, msgdb::MessageRecord& record) {
  std::memset(record.Field(msgdb::kDateField), ' ', msgdb::kDateField.width);
  if (IsDayMonthYear(settings.dateOrder)) return ParseDayMonthYear(source, position, settings, names, record);
  return ParseInOrder(source, position, settings, names, record);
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
