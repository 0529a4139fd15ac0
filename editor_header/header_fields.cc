#include "editor_header/header_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor_header/header_layout.h"
#include "text/small_copy.h"

namespace editor_header {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDomainCharacter(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '_';
}

bool EndsWord(char c) { return c == ' ' || c == '\0'; }

// Takes the digits at `at` of `text`; false when there are none.
bool TakeDigits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at > start;
}

constexpr std::size_t kBlockBytes = 16;
constexpr std::size_t kBlockReach = kBlockBytes + 2;  // a block's bytes and the two after its last

// A bit for each of the kBlockBytes bytes at `bytes` (the first the lowest) where a value ends: a
// zero byte, or the first of three blanks in a row. Reads kBlockReach bytes.
unsigned ValueStops(const char* bytes) {
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
  const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2));
  const __m128i threeBlanks = _mm_and_si128(
      _mm_cmpeq_epi8(block, blanks), _mm_and_si128(_mm_cmpeq_epi8(second, blanks), _mm_cmpeq_epi8(third, blanks)));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(threeBlanks, _mm_cmpeq_epi8(block, _mm_setzero_si128()))));
#else
  unsigned stops = 0;
  for (std::size_t index = 0; index < kBlockBytes; ++index) {
    const bool threeBlanks = bytes[index] == ' ' && bytes[index + 1] == ' ' && bytes[index + 2] == ' ';
    if (threeBlanks || bytes[index] == '\0') stops |= 1u << index;
  }
  return stops;
#endif
}

// Bits for the kBlockBytes bytes at `bytes` (the first the lowest): the blanks, and the zero bytes.
struct ByteBits {
  unsigned blanks;
  unsigned zeros;
};

ByteBits BitsOf(const char* bytes) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')))),
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())))};
#else
  ByteBits bits = {0, 0};
  for (std::size_t index = 0; index < kBlockBytes; ++index) {
    if (bytes[index] == ' ') bits.blanks |= 1u << index;
    if (bytes[index] == '\0') bits.zeros |= 1u << index;
  }
  return bits;
#endif
}

constexpr std::size_t kTailBytes = 2 * kBlockBytes;

// Where the line's last kTailBytes begin, the whole line's when it is shorter.
std::size_t TailStart(std::string_view line) { return line.size() >= kTailBytes ? line.size() - kTailBytes : 0; }

// Where a value ends from `block` on and before `limit`, `block` being at or after TailStart: the
// stops of the line's last kTailBytes (of all of a shorter line) at once, as bits. Past the line's
// end no blank follows, so that three blanks cannot begin in its last two bytes.
__attribute__((always_inline)) inline std::size_t ValueEndInTail(std::string_view line, std::size_t block,
                                                                 std::size_t limit) {
  const std::size_t size = line.size();
  const std::size_t base = TailStart(line);
  std::uint32_t blanks = 0;
  std::uint32_t zeros = 0;
  if (size >= kBlockBytes) {
    const ByteBits low = BitsOf(line.data() + base);
    const ByteBits high = BitsOf(line.data() + size - kBlockBytes);
    const std::size_t shift = size - kBlockBytes - base;
    blanks = low.blanks | high.blanks << shift;
    zeros = low.zeros | high.zeros << shift;
  } else {
    // A line shorter than a block, in a copy padded with zeros, which end the value as the line's
    // end does.
    char padded[kBlockBytes] = {};
    text::CopySmall(padded, line.data(), size);
    const ByteBits bits = BitsOf(padded);
    blanks = bits.blanks;
    zeros = bits.zeros;
  }
  const std::uint32_t stops = ((blanks & blanks >> 1 & blanks >> 2) | zeros) >> (block - base);
  return stops != 0 ? std::min(block + static_cast<std::size_t>(__builtin_ctz(stops)), limit) : limit;
}

// Where the value that begins at `first` of `line` ends before `limit`: at a zero byte, or at the
// first of three blanks in a row in the line. Looks at the line a block at a time up to its last
// kTailBytes, and at those together, reading nothing past it.
__attribute__((always_inline)) inline std::size_t ValueEnd(std::string_view line, std::size_t first,
                                                           std::size_t limit) {
  const std::size_t tail = TailStart(line);
  for (std::size_t block = first; block < limit; block += kBlockBytes) {
    if (block >= tail) return ValueEndInTail(line, block, limit);
    const unsigned stops = ValueStops(line.data() + block);
    if (stops != 0) return std::min(block + static_cast<std::size_t>(__builtin_ctz(stops)), limit);
  }
  return limit;
}

// CopyField, inline where the field is known, so that its blanks are a few stores.
__attribute__((always_inline)) inline void CopyValue(std::string_view line, int start, msgdb::RecordField field,
                                                     int width, msgdb::MessageRecord& record) {
  std::memset(record.Field(field), ' ', static_cast<std::size_t>(field.width));
  if (start < 0 || static_cast<std::size_t>(start) >= line.size() || width <= 0) return;
  const std::size_t first = static_cast<std::size_t>(start);
  const std::size_t limit = std::min(line.size(), first + static_cast<std::size_t>(std::min(width, field.width)));
  std::size_t end = limit;
  if (field.width <= static_cast<int>(kBlockBytes) && first + kBlockReach <= line.size()) {
    // A field no wider than a block whose reach lies in the line: that block alone.
    const unsigned stops = ValueStops(line.data() + first);
    if (stops != 0) end = std::min(first + static_cast<std::size_t>(__builtin_ctz(stops)), limit);
  } else {
    end = ValueEnd(line, first, limit);
  }
  text::CopySmall(record.Field(field), line.data() + first, end - first);
}

bool HasMark(std::string_view line) {
  return line.size() > static_cast<std::size_t>(kMarkColumn) && line[kMarkColumn] == ':';
}

// AddressColumn, inline for the From line.
__attribute__((always_inline)) inline int AddressColumnOf(std::string_view fromLine) {
#if defined(__SSE2__)
  // The columns from the earliest on where a digit follows a blank, found in one block: only they
  // can begin an address. At 44 the answer is 44 whether an address begins there or not.
  constexpr int kBefore = kEarliestAddressColumn - 1;
  if (fromLine.size() >= static_cast<std::size_t>(kBefore) + kBlockBytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fromLine.data() + kBefore));
    const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(' '))));
    const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(block, _mm_set1_epi8('9' + 1)))));
    unsigned candidates = blanks & digits >> 1 & ((1u << (kAddressColumn - kEarliestAddressColumn)) - 1);
    for (; candidates != 0; candidates &= candidates - 1) {
      const int column = kEarliestAddressColumn + __builtin_ctz(candidates);
      if (FidoAddressLength(fromLine.substr(static_cast<std::size_t>(column))) > 0) return column;
    }
    return kAddressColumn;
  }
#endif
  for (int column = kEarliestAddressColumn; column <= kAddressColumn; ++column) {
    if (static_cast<std::size_t>(column) >= fromLine.size()) break;
    const auto at = static_cast<std::size_t>(column);
    if (fromLine[at - 1] == ' ' && IsDigit(fromLine[at]) && FidoAddressLength(fromLine.substr(at)) > 0) {
      return column;
    }
  }
  return kAddressColumn;
}

}  // namespace

void TakeArea(std::string_view area, msgdb::MessageRecord& record) {
  std::memset(record.Field(msgdb::kAreaField), ' ', msgdb::kAreaField.width);
  text::CopySmall(record.Field(msgdb::kAreaField), area.data(), std::min<std::size_t>(area.size(), kAreaLongest));
}

void CopyField(std::string_view line, int start, msgdb::RecordField field, int width, msgdb::MessageRecord& record) {
  CopyValue(line, start, field, width, record);
}

int FidoAddressLength(std::string_view text) {
  std::size_t at = 0;
  if (!TakeDigits(text, at)) return 0;
  if (at < text.size() && text[at] == ':') {  // the zone
    ++at;
    if (!TakeDigits(text, at)) return 0;
  }
  if (at >= text.size() || text[at] != '/') return 0;
  ++at;
  if (!TakeDigits(text, at)) return 0;
  if (at < text.size() && text[at] == '.') {  // the point
    ++at;
    if (!TakeDigits(text, at)) return 0;
  }
  if (at < text.size() && text[at] == '@') {  // the domain
    const std::size_t start = ++at;
    while (at < text.size() && IsDomainCharacter(text[at])) ++at;
    if (at == start) return 0;
  }
  if (at < text.size() && !EndsWord(text[at])) return 0;
  return static_cast<int>(at);
}

int AddressColumn(std::string_view fromLine) { return AddressColumnOf(fromLine); }

int DateSearchStart(std::string_view senderLine, int addressColumn) {
  std::size_t end = static_cast<std::size_t>(std::max(addressColumn, 0));
  while (end < senderLine.size() && !EndsWord(senderLine[end])) ++end;
  return std::max(static_cast<int>(end), kAddressColumn);
}

settings::DateParseResult ReadDate(const settings::DateSource& atColumn, std::int16_t column,
                                   std::string_view senderLine, int searchFrom, const settings::Settings& settings,
                                   bool search, msgdb::MessageRecord& record) {
  using settings::DateFieldParser;
  const settings::MonthNames names =
      search ? settings::MonthNames::kSettingsThenEnglish : settings::MonthNames::kSettings;
  if (DateFieldParser::ParseAt(atColumn, column, settings, names, record) == settings::DateParseResult::kOk) {
    return settings::DateParseResult::kOk;
  }
  if (!search) return settings::DateParseResult::kFailed;
  return DateFieldParser::Search(senderLine, searchFrom, settings, record);
}

FromLineResult ReadFromLine(std::string_view line, const settings::Settings& settings, bool searchDate,
                            msgdb::MessageRecord& record) {
  if (!HasMark(line)) return FromLineResult::kNoMark;
  const int addressColumn = AddressColumnOf(line);
  // The name ends before the blank in front of an address that begins early.
  CopyValue(line, kFieldColumn, msgdb::kFromField, addressColumn - 1 - kFieldColumn, record);
  static_assert(kAddressColumn - 1 - kFieldColumn == msgdb::kFromField.width, "at 44 the name has its 35");
  CopyValue(line, addressColumn, msgdb::kFromAddressField, msgdb::kFromAddressField.width, record);
  // The date at its column, as ReadDate reads it first; where the search begins is found only for
  // a date that is not there.
  const settings::DateSource source = settings::DateSource::FromLine(line);
  const settings::MonthNames names =
      searchDate ? settings::MonthNames::kSettingsThenEnglish : settings::MonthNames::kSettings;
  bool read = settings::DateFieldParser::ParseAt(source, settings.dateColumn, settings, names, record) ==
              settings::DateParseResult::kOk;
  if (!read && searchDate) {
    read = ReadDate(source, settings.dateColumn, line, DateSearchStart(line, addressColumn), settings, searchDate,
                    record) == settings::DateParseResult::kOk;
  }
  return read ? FromLineResult::kRead : FromLineResult::kDateUnreadable;
}

bool ReadToLine(std::string_view line, msgdb::MessageRecord& record) {
  if (!HasMark(line)) return false;
  CopyValue(line, kFieldColumn, msgdb::kToField, msgdb::kToField.width, record);
  return true;
}

bool ReadSubjectLine(std::string_view line, msgdb::MessageRecord& record) {
  if (!HasMark(line)) return false;
  CopyValue(line, kFieldColumn, msgdb::kSubjectField, msgdb::kSubjectField.width, record);
  return true;
}

}  // namespace editor_header
