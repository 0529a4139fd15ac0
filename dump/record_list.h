#ifndef DUMP_RECORD_LIST_H_
#define DUMP_RECORD_LIST_H_

#include <cstdint>

#include "dump/console_output.h"
#include "dump/list_line.h"
#include "dump/message_filter.h"
#include "msgdb/archive_reader.h"

namespace dump {

// The records a list takes in one turn: as many as the archive reader reads at once, so that each
// turn reads the table once.
constexpr std::uint32_t kListChunkRecords = 4096;

// What lays out a share of the list: a reader of its own on the table, open, a filter asking
// nothing of the bodies, the lines and the output they go to.
struct ListSide {
  msgdb::ArchiveReader& reader;
  MessageFilter& filter;
  ListLines& lines;
  ConsoleOutput& output;
};

// How a list ended: every record listed, or one that could not be read (`failed`, the record
// `failedRecord`), all the lines before it shown and none after it.
struct RecordListResult {
  std::uint32_t matches = 0;
  msgdb::ArchiveResult failed;
  std::uint32_t failedRecord = 0;
};

// Lists the records `first` to `last` that are not deleted and that the filter takes, in turns of
// kListChunkRecords records. With one side, on this thread. With two, the second on a thread of its
// own, each side every other turn: a side reads its records after those of the turn before are
// read, and writes its lines, which its output holds whole (ConsoleOutput::HoldLines), after those
// of the turn before are written. So the reads and the lines come in the order of one side alone,
// and the two sides lay out and convert their lines at once.
RecordListResult ListRecords(ListSide& side, ListSide* secondSide, std::uint32_t first, std::uint32_t last);

}  // namespace dump

#endif  // DUMP_RECORD_LIST_H_
