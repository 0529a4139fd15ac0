#include "editor_header/header_fields.h"

#include <algorithm>
#include <cstring>

#include "editor_header/header_layout.h"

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

bool HasMark(std::string_view line) {
  return line.size() > static_cast<std::size_t>(kMarkColumn) && line[kMarkColumn] == ':';
}

}  // namespace

void TakeArea(std::string_view area, msgdb::MessageRecord& record) {
  record.BlankField(msgdb::kAreaField);
  std::memcpy(record.Field(msgdb::kAreaField), area.data(), std::min<std::size_t>(area.size(), kAreaLongest));
}

void CopyField(std::string_view line, int start, msgdb::RecordField field, int width, msgdb::MessageRecord& record) {
  record.BlankField(field);
  if (start < 0 || static_cast<std::size_t>(start) >= line.size() || width <= 0) return;
  const std::size_t first = static_cast<std::size_t>(start);
  const std::size_t limit = std::min(line.size(), first + static_cast<std::size_t>(std::min(width, field.width)));
  std::size_t end = first;
  for (; end < limit; ++end) {
    const auto c = static_cast<unsigned char>(line[end]);
    if (c > ' ') continue;  // the usual case: no character above the blank ends a value
    if (c == '\0') break;
    if (c == ' ' && end + 2 < line.size() && line[end + 1] == ' ' && line[end + 2] == ' ') break;
  }
  std::memcpy(record.Field(field), line.data() + first, end - first);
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

int AddressColumn(std::string_view fromLine) {
  for (int column = kEarliestAddressColumn; column <= kAddressColumn; ++column) {
    if (static_cast<std::size_t>(column) >= fromLine.size()) break;
    const auto at = static_cast<std::size_t>(column);
    if (fromLine[at - 1] == ' ' && IsDigit(fromLine[at]) && FidoAddressLength(fromLine.substr(at)) > 0) {
      return column;
    }
  }
  return kAddressColumn;
}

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
  const int addressColumn = AddressColumn(line);
  // The name ends before the blank in front of an address that begins early.
  CopyField(line, kFieldColumn, msgdb::kFromField, addressColumn - 1 - kFieldColumn, record);
  static_assert(kAddressColumn - 1 - kFieldColumn == msgdb::kFromField.width, "at 44 the name has its 35");
  CopyField(line, addressColumn, msgdb::kFromAddressField, msgdb::kFromAddressField.width, record);
  const bool read =
      ReadDate(settings::DateSource::FromLine(line), settings.dateColumn, line, DateSearchStart(line, addressColumn),
               settings, searchDate, record) == settings::DateParseResult::kOk;
  return read ? FromLineResult::kRead : FromLineResult::kDateUnreadable;
}

bool ReadToLine(std::string_view line, msgdb::MessageRecord& record) {
  if (!HasMark(line)) return false;
  CopyField(line, kFieldColumn, msgdb::kToField, msgdb::kToField.width, record);
  return true;
}

bool ReadSubjectLine(std::string_view line, msgdb::MessageRecord& record) {
  if (!HasMark(line)) return false;
  CopyField(line, kFieldColumn, msgdb::kSubjectField, msgdb::kSubjectField.width, record);
  return true;
}

}  // namespace editor_header
