#ifndef DUMP_LIST_LINE_H_
#define DUMP_LIST_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// Lays out the lines of --list in the columns given, each text column at most as wide as its field
// (as ColumnsFor makes them), in a line it keeps. The record number stays there as its decimal
// digits and is counted on, so that records given in the order of their numbers cost no division.
class ListLines {
 public:
  // The bytes past a line that may be read: the rest of its room, which nothing shows.
  static constexpr std::size_t kReadAhead = kListLineRoom - kListLineLimit;

  explicit ListLines(const ListColumns& listColumns);
  ListLines(const ListLines&) = delete;
  ListLines& operator=(const ListLines&) = delete;

  // The CP437 line of --list for the record numbered `number`, without its line end, valid until
  // the next call. Texts lose the blanks that fill out their fields and are cut to their columns;
  // a DATE that holds no eight digits is shown as it is. The line ends in no blank.
  std::string_view Format(std::uint32_t number, const msgdb::MessageRecord& record);

 private:
  static constexpr int kWidestNumber = 10;  // 4294967295
  void SetNumber(std::uint32_t number);
  void CountOn();

  ListColumns columns;
  std::uint32_t shownNumber = 0;
  int numberWidth = 1;  // its column, or wider for more digits (as many as there are, up to ten)
  // The number right-aligned in its first numberWidth bytes, kept from line to line; the rest is
  // written anew, its fields copied whole and written over.
  char line[kListLineRoom] = {};
};

}  // namespace dump

#endif  // DUMP_LIST_LINE_H_
