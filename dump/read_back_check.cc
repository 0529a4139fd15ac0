#include "dump/read_back_check.h"

#include <string>

#include "editor_header/header_fields.h"
#include "editor_header/header_layout.h"
#include "editor_header/top_line.h"

namespace dump {
namespace {

constexpr std::size_t kPieceCharacters = editor_header::kPieceCharacters;

// Text that reaches the importer as it is: no line end in it, no CR (the importer drops every one)
// and no 0x1A, which ends the text.
bool IsPlainText(std::string_view text) {
  return text.find_first_of(std::string_view("\n\r\x1A", 3)) == std::string_view::npos;
}

// A line that opens a message of the classic export that -o writes.
bool IsTopLine(std::string_view line) {
  editor_header::TopLine top;
  return line.size() <= editor_header::kWidestTopLine + 1 &&
         editor_header::ReadTopLine(line, editor_header::TopLineFamily::kBoxLines, top);
}

// The body as the export holds it: each memo line written as it is, and the importer's pieces. The
// writer leaves a line of exactly a piece without its end, the next one right behind it, so the
// lines the importer sees whole are made of such lines and the one after them.
ReadBack CheckBody(std::string_view body) {
  ReadBack result = ReadBack::kSame;
  std::string wholeLine;
  std::string_view line;
  bool ended = false;
  while (NextMemoLine(body, line, ended)) {
    // The last line of exactly a piece gets its end, and the importer an empty line behind it.
    const bool endedLast = line.size() == kPieceCharacters && body.empty();
    if (!ended || endedLast || line.size() > kPieceCharacters || !IsPlainText(line)) result = ReadBack::kChanged;
    if (wholeLine.size() <= editor_header::kWidestTopLine) wholeLine.append(line);
    if (line.size() == kPieceCharacters) continue;
    if (IsTopLine(wholeLine)) return ReadBack::kSplit;
    wholeLine.clear();
  }
  return result;
}

}  // namespace

ReadBack CheckReadBack(const msgdb::MessageRecord& record, const ExportHeader& header,
                       std::optional<std::string_view> memo, const settings::Settings& settings) {
  const ReadBack bodyReadBack = memo ? CheckBody(*memo) : ReadBack::kChanged;
  if (bodyReadBack == ReadBack::kSplit) return ReadBack::kSplit;
  if (bodyReadBack == ReadBack::kChanged || record.bytes[0] != ' ') return ReadBack::kChanged;
  // Each header line reaches the importer whole, as one of its pieces.
  for (const std::string* line : {&header.separator, &header.fromLine, &header.toLine, &header.subjectLine}) {
    if (line->size() >= kPieceCharacters || !IsPlainText(*line)) return ReadBack::kChanged;
  }
  // The header as the importer reads it from the lines.
  editor_header::TopLine top;
  if (!editor_header::ReadTopLine(header.separator, editor_header::TopLineFamily::kBoxLines, top)) {
    return ReadBack::kChanged;
  }
  msgdb::MessageRecord readBack;
  editor_header::TakeArea(top.area, readBack);
  if (editor_header::ReadFromLine(header.fromLine, settings, settings::SearchesDate(settings, top.IsClassic()),
                                  readBack) != editor_header::FromLineResult::kRead ||
      !editor_header::ReadToLine(header.toLine, readBack) ||
      !editor_header::ReadSubjectLine(header.subjectLine, readBack)) {
    return ReadBack::kChanged;
  }
  // Every field but TEXT, whose block number is the new archive's own.
  const std::size_t fields = msgdb::kTextField.offset;
  return std::string_view(readBack.bytes.data(), fields) == std::string_view(record.bytes.data(), fields)
             ? ReadBack::kSame
             : ReadBack::kChanged;
}

}  // namespace dump
