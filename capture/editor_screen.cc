/*
 * Turns the cells a message editor left on the screen into the fields of a message record. CharAt
 * maps a column and row to a linear cell, and CopyCells and ReadArea build on it. ReadHeader
 * blanks the record, fills the sender, recipient, subject and area, then copies the whole screen
 * to read the date. It does not call IsEditorShown, so the check for a header is left to the
 * caller.
 */
#include "capture/editor_screen.h"

#include <string>
#include <string_view>

#include "editor_header/header_fields.h"
#include "editor_header/header_layout.h"
#include "editor_header/top_line.h"
#include "settings/date_source.h"

namespace capture {
namespace {

using editor_header::kAddressColumn;
using editor_header::kFieldColumn;
using editor_header::kMarkColumn;

}  // namespace

char EditorScreen::CharAt(std::int16_t column, std::int16_t row) const {
  const long columns = screen.Columns();
  const long cell = static_cast<long>(row) * columns + column;
  // On 40 columns and 3 rows, column 77 of row 0 is cell 77, which is read at column 37 of row 1.
  // The width is tested first because the next line divides by it.
  if (columns <= 0 || cell < 0 || cell >= columns * screen.Rows()) return '\0';
  return static_cast<char>(screen.CellAt(static_cast<int>(cell % columns), static_cast<int>(cell / columns)).character);
}

bool EditorScreen::IsEditorShown() const {
  return CharAt(kMarkColumn, editor_header::kMessageRow) == ':' && CharAt(kMarkColumn, editor_header::kFromRow) == ':';
}

void EditorScreen::CopyCells(std::int16_t column, std::int16_t row, std::int16_t count, char* destination) const {
  for (std::int16_t index = 0; index < count; ++index) {
    destination[index] = CharAt(static_cast<std::int16_t>(column + index), row);
  }
}

void EditorScreen::ReadArea(msgdb::MessageRecord& record) const {
  // Row 0 up to the area's last column, in the linear order: on a narrow screen it reads on into row 1.
  const int lastColumn = editor_header::ScreenColumnsFor(screen.Columns()).areaLastColumn;
  std::string row(static_cast<std::size_t>(lastColumn + 1), '\0');
  CopyCells(0, editor_header::kTopRow, static_cast<std::int16_t>(row.size()), row.data());
  const std::string_view area = editor_header::AreaEndingAt(row, lastColumn);
  // The offset is a difference of pointers, so area must be a view into row, and row must not
  // change before this copy.
  row.copy(record.Field(msgdb::kAreaField), area.size(), static_cast<std::size_t>(area.data() - row.data()));
}

ReadHeaderResult EditorScreen::ReadHeader(msgdb::MessageRecord& record, const settings::Settings& settings) const {
  const editor_header::ScreenColumns columns = editor_header::ScreenColumnsFor(screen.Columns());
  // ReadArea writes no padding after the name, so these blanks are what fill the rest of AREA.
  record.Blank();
  CopyCells(kFieldColumn, editor_header::kFromRow, msgdb::kFromField.width, record.Field(msgdb::kFromField));
  CopyCells(kAddressColumn, editor_header::kFromRow, msgdb::kFromAddressField.width,
            record.Field(msgdb::kFromAddressField));
  CopyCells(kFieldColumn, editor_header::kToRow, msgdb::kToField.width, record.Field(msgdb::kToField));
  CopyCells(kFieldColumn, editor_header::kSubjectRow, static_cast<std::int16_t>(columns.subjectCharacters),
            record.Field(msgdb::kSubjectField));
  ReadArea(record);

  // The date is read at its column in the linear order of the cells, from a copy of the characters;
  // a search for it stays on row 2.
  const int width = screen.Columns();
  const int cellCount = width * screen.Rows();
  // A screen without cells gives an empty string, and the loop then never divides by a zero width.
  std::string characters(static_cast<std::size_t>(cellCount > 0 ? cellCount : 0), '\0');
  for (int cell = 0; cell < cellCount; ++cell) {
    characters[static_cast<std::size_t>(cell)] = static_cast<char>(screen.CellAt(cell % width, cell / width).character);
  }
  const long rowStart = static_cast<long>(editor_header::kFromRow) * width;
  const auto atColumn =
      settings::DateSource::FromCells(characters.data(), static_cast<long>(characters.size()), rowStart);
  // On 80 columns and 2 rows, rowStart and cellCount are both 160, so the view is empty; substr
  // would throw for a start past the end.
  const std::string_view senderRow =
      rowStart < cellCount
          ? std::string_view(characters).substr(static_cast<std::size_t>(rowStart), static_cast<std::size_t>(width))
          : std::string_view();
  // With dateColumn 64, a screen of 132 columns has a shift of 52 and the date is read at 116.
  const auto column = static_cast<std::int16_t>(settings.dateColumn + columns.dateShift);
  const bool read = editor_header::ReadDate(
                        atColumn, column, senderRow, editor_header::DateSearchStart(senderRow, kAddressColumn),
                        settings, settings::SearchesDate(settings, false), record) == settings::DateParseResult::kOk;
  return read ? ReadHeaderResult::kRead : ReadHeaderResult::kDateUnreadable;
}

}  // namespace capture
