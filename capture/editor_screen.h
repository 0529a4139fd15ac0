#ifndef CAPTURE_EDITOR_SCREEN_H_
#define CAPTURE_EDITOR_SCREEN_H_

#include <cstdint>

#include "msgdb/message_record.h"
#include "settings/settings.h"
#include "terminal/text_screen.h"

namespace capture {

// Result of EditorScreen::ReadHeader.
enum class [[nodiscard]] ReadHeaderResult : std::int8_t{
    kRead = 0,
    kDateUnreadable = 1,  // every other field is filled; DATE is blank
};

// Read access to the screen that the message editor left behind: whether its message header is
// there, and the header's fields from their places, which follow the screen's width as the editor
// lays them out. Cells are taken in their linear order (cell row x columns + column), so a column
// past the edge reads on into the next row; a cell outside the screen reads as a zero byte. Only
// reads; the screen must outlive it.
class EditorScreen {
 public:
  explicit EditorScreen(const terminal::TextScreen& editorScreen) : screen(editorScreen) {}

  char CharAt(std::int16_t column, std::int16_t row) const;
  // The colons of the header's first two lines, at column 6 of rows 1 and 2.
  bool IsEditorShown() const;
  // Writes the characters of `count` cells from (column, row) on, without a terminator.
  void CopyCells(std::int16_t column, std::int16_t row, std::int16_t count, char* destination) const;
  // AREA from the run of characters that ends at column W-3 of row 0 (77 on 80 columns): at most
  // 30, up to a blank or a zero byte. Characters of AREA past the name are not touched.
  void ReadArea(msgdb::MessageRecord& record) const;
  // Blanks the record and fills AREA, FROM, FROMAD, TO, SUBJECT (from 8 up to W-3), and DATE by the
  // date settings from column Comienzo + W - 80, or where it stands on row 2 when the search is on.
  ReadHeaderResult ReadHeader(msgdb::MessageRecord& record, const settings::Settings& settings) const;

 private:
  const terminal::TextScreen& screen;
};

}  // namespace capture

#endif  // CAPTURE_EDITOR_SCREEN_H_
