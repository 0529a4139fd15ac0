#include "capture/editor_screen.h"

#include <string>

#include "settings/date_field_parser.h"
#include "settings/date_source.h"

namespace capture {
namespace {

// Where the editor shows its message header, whatever the screen's width.
constexpr std::int16_t kMarkColumn = 6;  // ':' of the header's first two lines, rows 1 and 2
constexpr std::int16_t kAreaRow = 0;
constexpr std::int16_t kAreaLastColumn = 77;
constexpr int kAreaLongest = 30;
constexpr std::int16_t kFieldColumn = 8;  // sender, recipient and subject
constexpr std::int16_t kFromRow = 2;      // also the row of the address and the date
constexpr std::int16_t kAddressColumn = 44;
constexpr std::int16_t kToRow = 3;
constexpr std::int16_t kSubjectRow = 4;
constexpr std::int16_t kSubjectCharacters = 70;  // columns 8 to 77; SUBJECT keeps 5 blanks more
static_assert(kAreaLongest == msgdb::kAreaField.width, "the longest area name fills AREA");
static_assert(kSubjectCharacters < msgdb::kSubjectField.width, "the subject leaves the end of SUBJECT blank");

}  // namespace

char EditorScreen::CharAt(std::int16_t column, std::int16_t row) const {
  const long columns = screen.Columns();
  const long cell = static_cast<long>(row) * columns + column;
  if (columns <= 0 || cell < 0 || cell >= columns * screen.Rows()) return '\0';
  return static_cast<char>(screen.CellAt(static_cast<int>(cell % columns), static_cast<int>(cell / columns)).character);
}

bool EditorScreen::IsEditorShown() const { return CharAt(kMarkColumn, 1) == ':' && CharAt(kMarkColumn, 2) == ':'; }

void EditorScreen::CopyCells(std::int16_t column, std::int16_t row, std::int16_t count, char* destination) const {
  for (std::int16_t index = 0; index < count; ++index) {
    destination[index] = CharAt(static_cast<std::int16_t>(column + index), row);
  }
}

void EditorScreen::ReadArea(msgdb::MessageRecord& record) const {
  char taken[kAreaLongest];  // from column 77 leftwards
  int count = 0;
  while (count < kAreaLongest) {
    const char c = CharAt(static_cast<std::int16_t>(kAreaLastColumn - count), kAreaRow);
    if (c == ' ' || c == '\0') break;  // a zero byte ends the name as a blank does
    taken[count++] = c;
  }
  char* area = record.Field(msgdb::kAreaField);
  for (int index = 0; index < count; ++index) area[index] = taken[count - 1 - index];
}

ReadHeaderResult EditorScreen::ReadHeader(msgdb::MessageRecord& record, const settings::Settings& settings) const {
  record.Blank();
  CopyCells(kFieldColumn, kFromRow, msgdb::kFromField.width, record.Field(msgdb::kFromField));
  CopyCells(kAddressColumn, kFromRow, msgdb::kFromAddressField.width, record.Field(msgdb::kFromAddressField));
  CopyCells(kFieldColumn, kToRow, msgdb::kToField.width, record.Field(msgdb::kToField));
  CopyCells(kFieldColumn, kSubjectRow, kSubjectCharacters, record.Field(msgdb::kSubjectField));
  ReadArea(record);

  // The date parser reads positions of row 2 in the same linear order, from a copy of the characters.
  const int cellCount = screen.Columns() * screen.Rows();
  std::string characters(static_cast<std::size_t>(cellCount > 0 ? cellCount : 0), '\0');
  for (int cell = 0; cell < cellCount; ++cell) {
    characters[static_cast<std::size_t>(cell)] =
        static_cast<char>(screen.CellAt(cell % screen.Columns(), cell / screen.Columns()).character);
  }
  const auto source = settings::DateSource::FromCells(characters.data(), static_cast<long>(characters.size()),
                                                      static_cast<long>(kFromRow) * screen.Columns());
  return settings::DateFieldParser::Parse(source, settings, record) == settings::DateParseResult::kOk
             ? ReadHeaderResult::kRead
             : ReadHeaderResult::kDateUnreadable;
}

}  // namespace capture
