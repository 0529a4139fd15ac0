#include "dump/read_back_check.h"

#include <string>

#include "settings/date_field_parser.h"
#include "settings/date_source.h"

namespace dump {
namespace {

using namespace export_layout;

constexpr char kEndOfText = '\x1A';

// A header line that reaches the importer whole, as one line: no line end in it, nothing that ends
// the text, and shorter than a piece.
bool IsOneLine(std::string_view line) {
  return line.size() < static_cast<std::size_t>(kPieceCharacters) && line.find('\n') == std::string_view::npos &&
         line.find(kEndOfText) == std::string_view::npos;
}

// The field as the importer takes it from `start` on: up to a zero byte, the line's end or three
// blanks in a row, at most its width, filled out with blanks.
bool TakesBack(std::string_view line, int start, msgdb::RecordField field, std::string_view stored) {
  std::string taken;
  for (std::size_t index = static_cast<std::size_t>(start);
       index < line.size() && taken.size() < static_cast<std::size_t>(field.width); ++index) {
    const char c = line[index];
    if (c == '\0' || line.compare(index, 3, "   ") == 0) break;
    taken += c;
  }
  taken.resize(static_cast<std::size_t>(field.width), ' ');
  return taken == stored;
}

// The area as the importer takes it from the separator line: the characters that end at 77, up to
// a blank or a zero byte, at most 30.
bool TakesBackArea(std::string_view separator, std::string_view stored) {
  int start = kAreaEnd + 1;
  while (start > kAreaEnd + 1 - msgdb::kAreaField.width && separator[start - 1] != ' ' &&
         separator[start - 1] != '\0') {
    --start;
  }
  std::string taken(separator.substr(start, kAreaEnd + 1 - start));
  taken.resize(msgdb::kAreaField.width, ' ');
  return taken == stored;
}

ReadBack CheckBody(std::string_view body) {
  ReadBack result = ReadBack::kSame;
  std::string_view line;
  bool ended = false;
  while (NextMemoLine(body, line, ended)) {
    if (IsSeparatorLine(line)) return ReadBack::kSplit;
    // A line of exactly a piece is written without its end, the next one right behind it.
    if (!ended || line.size() > static_cast<std::size_t>(kPieceCharacters) ||
        line.find('\n') != std::string_view::npos || line.find(kEndOfText) != std::string_view::npos) {
      result = ReadBack::kChanged;
    }
  }
  return result;
}

}  // namespace

ReadBack CheckReadBack(const msgdb::MessageRecord& record, const ExportHeader& header, bool hasMemo,
                       std::string_view body, const settings::Settings& settings) {
  const ReadBack bodyReadBack = hasMemo ? CheckBody(body) : ReadBack::kChanged;
  if (bodyReadBack == ReadBack::kSplit) return ReadBack::kSplit;
  if (bodyReadBack == ReadBack::kChanged || record.bytes[0] != ' ') return ReadBack::kChanged;
  for (const std::string* line : {&header.separator, &header.fromLine, &header.toLine, &header.subjectLine}) {
    if (!IsOneLine(*line)) return ReadBack::kChanged;
  }
  if (!IsSeparatorLine(header.separator) || !TakesBackArea(header.separator, record.Text(msgdb::kAreaField)) ||
      !TakesBack(header.fromLine, kFieldStart, msgdb::kFromField, record.Text(msgdb::kFromField)) ||
      !TakesBack(header.fromLine, kFromAddressStart, msgdb::kFromAddressField, record.Text(msgdb::kFromAddressField)) ||
      !TakesBack(header.toLine, kFieldStart, msgdb::kToField, record.Text(msgdb::kToField)) ||
      !TakesBack(header.subjectLine, kFieldStart, msgdb::kSubjectField, record.Text(msgdb::kSubjectField))) {
    return ReadBack::kChanged;
  }
  // The importer hands the date parser the line with its newline.
  const std::string fromLine = header.fromLine + "\n";
  msgdb::MessageRecord readBack;
  if (settings::DateFieldParser::Parse(settings::DateSource::FromLine(fromLine), settings, readBack) !=
          settings::DateParseResult::kOk ||
      readBack.Text(msgdb::kDateField) != record.Text(msgdb::kDateField)) {
    return ReadBack::kChanged;
  }
  return ReadBack::kSame;
}

}  // namespace dump
