#ifndef DUMP_LIST_LINE_H_
#define DUMP_LIST_LINE_H_

#include <cstddef>
#include <cstdint>

#include "msgdb/message_record.h"

namespace dump {

// The columns of --list, in characters: the record number (right-aligned), the date as YYYY-MM-DD,
// the area, the sender and the subject, one blank between each two.
struct ListColumns {
  int number;
  int area;
  int sender;
  int subject;  // the last: as long as it is, up to this
};

// Columns that fill `width` characters (a terminal's; 80 when there is none) for numbers up to
// `recordCount`. The area and the sender get their share of what the number and the date leave,
// at most their fields' widths, and the subject the rest; a line is never wider than `width`, unless
// that is too narrow for the number, the date and a few characters of each text.
ListColumns ColumnsFor(int width, std::uint32_t recordCount);

// The longest line there can be: a number of ten digits, the date, every field whole, the blanks.
constexpr std::size_t kListLineLimit = 10 + 1 + 10 + 1 + 30 + 1 + 35 + 1 + 75;
// The room a line is written into: fields are copied whole, and what their columns leave is
// written over.
constexpr std::size_t kListLineRoom = kListLineLimit + 75;

// Writes the CP437 line of --list for the record numbered `number`, without its line end, into
// `line`, which has room for kListLineRoom bytes, and gives its length. Texts lose the blanks
// that fill out their fields and are cut to their columns; a DATE that holds no eight digits is
// shown as it is. The line ends in no blank.
std::size_t FormatListLine(char* line, const ListColumns& columns, std::uint32_t number,
                           const msgdb::MessageRecord& record);

}  // namespace dump

#endif  // DUMP_LIST_LINE_H_
