#ifndef DUMP_LIST_LINE_H_
#define DUMP_LIST_LINE_H_

#include <cstdint>
#include <string>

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

// Appends the CP437 line of --list for the record numbered `number`, without its line end. Texts
// lose the blanks that fill out their fields and are cut to their columns; a DATE that holds no
// eight digits is shown as it is.
void AppendListLine(std::string& line, const ListColumns& columns, std::uint32_t number,
                    const msgdb::MessageRecord& record);

}  // namespace dump

#endif  // DUMP_LIST_LINE_H_
