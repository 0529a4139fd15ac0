#ifndef EDITOR_HEADER_HEADER_LAYOUT_H_
#define EDITOR_HEADER_HEADER_LAYOUT_H_

// Where the message editor puts a message's header: in the top rows of its screen, and in the lines
// of the exports it writes, which hold the same header a line per row. The screen reader, the
// export's parser and dumpmsg's export writer all take their positions from here. Columns count
// from 0; W is the width of the top line (the screen's width on the screen).
//
//   row  export line
//   0    1   top line: "════ … ════ NOTICIA ═": a line character at 0 and W-1, a blank at W-2, the
//            area ending at W-3, at most 30 characters; or, in the editor's later write template,
//            "= NOTICIA (2:341/14) ════ … ══" with '=' at 0, W-2 and W-1, a blank at 1 and the
//            area from 2 up to the next blank
//   1    2   " Msg  : 12 of 34": free text, ':' at 6
//   2    3   " From : Juan Perez   2:341/14   05 Ene 94": ':' at 6, the sender's name 8 to 42, the
//            address from 44 (or where a FidoNet address begins, 36 to 44), the date at Comienzo
//   3    4   " To   : Maria Lopez": ':' at 6, the recipient 8 to 42
//   4    5   " Subj : Hola a todos": ':' at 6, the subject from 8
//   5    6   bottom line: line characters, or '=' all along; not read
//   6 on 7 on the body
//
// On the screen the editor lays the top line across the whole width and counts the date from the
// right edge: on W columns the area ends at W-3 and the date stands Comienzo + W - 80; the subject
// runs from 8 up to W-3. Exports keep every column of the From line whatever their width.

#include <cstdint>

#include "msgdb/message_record.h"

namespace editor_header {

// The width that the header's columns are given for: the classic 80-column screen and export.
constexpr int kClassicWidth = 80;

// The header's rows on the screen; an export's line numbers are these plus one.
enum HeaderRow : int {
  kTopRow = 0,
  kMessageRow = 1,
  kFromRow = 2,
  kToRow = 3,
  kSubjectRow = 4,
  kBottomRow = 5,
};

constexpr int kMarkColumn = 6;   // ':' of the Msg, From, To and Subject lines
constexpr int kFieldColumn = 8;  // the sender's name, the recipient and the subject begin here
constexpr int kAddressColumn = 44;
// The first column where a sender's address may begin: the editor's layout with a name field of 28
// characters puts it at 36, and its UTF-8 exports, aligned by bytes, one column to the left for
// every accented letter of the name.
constexpr int kEarliestAddressColumn = 36;

// The top line, counted from its right end for the area at the right.
constexpr int kAreaLongest = msgdb::kAreaField.width;
constexpr int kAreaEndFromRight = 3;   // the area's last character stands at W-3
constexpr int kBlankFromRight = 2;     // a blank at W-2
constexpr int kLeftAreaColumn = 2;     // the template's area, after "= "
constexpr int kNarrowestTopLine = 79;  // top lines are 79 to 255 characters, a form feed not counted
constexpr int kWidestTopLine = 255;

constexpr char kLightLine = '\xC4';   // ─
constexpr char kDoubleLine = '\xCD';  // ═
constexpr char kEqualsLine = '=';
// The editor's form-feed option begins every top line after the first with one of these.
constexpr char kFormFeed = '\x0C';

// An export is read in pieces of at most this many characters: a longer line comes as several, each
// a line of its own, and a line of exactly a piece takes its line end as an empty line behind it.
constexpr int kPieceCharacters = 89;

// Screens narrower than this are read at the classic columns, cell after cell across the rows.
constexpr int kNarrowestScreen = 60;

// Where the header stands on a screen of a given width.
struct ScreenColumns {
  int areaLastColumn;     // of row 0: 77 on 80 columns
  int subjectCharacters;  // of row 4 from column 8: up to the area's last column, at most SUBJECT's 75
  int dateShift;          // added to Comienzo: the editor counts the date from the right edge
};

constexpr ScreenColumns ScreenColumnsFor(int columns) {
  const int width = columns >= kNarrowestScreen ? columns : kClassicWidth;
  const int areaLastColumn = width - kAreaEndFromRight;
  const int subjectCharacters = areaLastColumn + 1 - kFieldColumn;
  constexpr int kSubjectWidth = msgdb::kSubjectField.width;
  return {areaLastColumn, subjectCharacters < kSubjectWidth ? subjectCharacters : kSubjectWidth, width - kClassicWidth};
}
static_assert(ScreenColumnsFor(kClassicWidth).areaLastColumn == 77 &&
                  ScreenColumnsFor(kClassicWidth).subjectCharacters == 70 &&
                  ScreenColumnsFor(kClassicWidth).dateShift == 0,
              "on 80 columns the screen is read at the classic columns");

}  // namespace editor_header

#endif  // EDITOR_HEADER_HEADER_LAYOUT_H_
