/*
 * Lays out one record's header as text lines with the fields at fixed columns, and cuts a memo
 * into lines. LayOutHeader writes all four lines afresh, so one ExportHeader can serve message
 * after message. NextMemoLine keeps no state of its own: the caller's view shrinks with each call
 * and is the cursor.
 */
#include "dump/export_layout.h"

#include "dump/field_text.h"
#include "editor_header/header_layout.h"
#include "settings/date_field_writer.h"

namespace dump {
namespace {

using editor_header::kAddressColumn;
using editor_header::kFieldColumn;
constexpr int kSeparatorCharacters = editor_header::kClassicWidth;
constexpr int kAreaEnd = kSeparatorCharacters - editor_header::kAreaEndFromRight;
constexpr int kSeparatorBlank = kSeparatorCharacters - editor_header::kBlankFromRight;

// The labels of the editor's header lines, each six characters, the ':' and a blank before the field.
constexpr std::string_view kFromLabel = " De   : ";
constexpr std::string_view kToLabel = " Para : ";
constexpr std::string_view kSubjectLabel = " Tema : ";
static_assert(kFromLabel.find(':') == editor_header::kMarkColumn && kFromLabel.size() == kFieldColumn &&
                  kToLabel.find(':') == editor_header::kMarkColumn && kToLabel.size() == kFieldColumn &&
                  kSubjectLabel.find(':') == editor_header::kMarkColumn && kSubjectLabel.size() == kFieldColumn,
              "each label puts its ':' where the importer looks for it, and its field where it is taken");

// Grows the line with blanks as far as needed and then overwrites, so where two fields overlap the
// later one wins.
void Put(std::string& line, std::size_t position, std::string_view text) {
  if (line.size() < position + text.size()) line.resize(position + text.size(), ' ');
  line.replace(position, text.size(), text);
}

}  // namespace

void LayOutHeader(const msgdb::MessageRecord& record, const settings::Settings& settings, ExportHeader& header) {
  const std::string_view area = WithoutFill(record.Text(msgdb::kAreaField));
  header.separator.assign(kSeparatorCharacters, editor_header::kLightLine);
  header.separator[kSeparatorBlank] = ' ';
  // kAreaEnd is the column of the area's last character, hence the + 1: 11 characters fill 67 to
  // 77, and the blank before them goes to 66.
  header.separator.replace(kAreaEnd + 1 - area.size(), area.size(), area);
  header.separator[kAreaEnd - area.size()] = ' ';  // for no area, a blank at 77
  static_assert(kAreaEnd + 1 > msgdb::kAreaField.width, "the longest area leaves room for the blank before it");

  header.fromLine.assign(kFromLabel);
  Put(header.fromLine, kFieldColumn, record.Text(msgdb::kFromField));
  Put(header.fromLine, kAddressColumn, record.Text(msgdb::kFromAddressField));
  static_assert(kFieldColumn + msgdb::kFromField.width < kAddressColumn, "a blank between name and address");
  std::string date;
  // The sign is tested first, so a negative column never reaches the cast to std::size_t, which
  // would make it a huge position.
  if (settings.dateColumn >= 0 && settings::DateFieldWriter::Layout(record.Text(msgdb::kDateField), settings, date)) {
    Put(header.fromLine, static_cast<std::size_t>(settings.dateColumn), date);
  }
  // Drops the address's fill when no date follows it.
  header.fromLine.resize(WithoutFill(header.fromLine).size());

  header.toLine.assign(kToLabel).append(WithoutFill(record.Text(msgdb::kToField)));
  header.subjectLine.assign(kSubjectLabel).append(WithoutFill(record.Text(msgdb::kSubjectField)));
}

// A CR LF at the very end adds no empty line: after the line it ends, the next call returns false.
// `line` points into the memo's own bytes, which must outlive it.
bool NextMemoLine(std::string_view& memo, std::string_view& line, bool& ended) {
  if (memo.empty()) return false;
  const auto end = memo.find("\r\n");
  ended = end != std::string_view::npos;
  line = memo.substr(0, end);
  memo.remove_prefix(ended ? end + 2 : memo.size());
  return true;
}

}  // namespace dump
