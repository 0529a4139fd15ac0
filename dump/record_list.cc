#include "dump/record_list.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dump {
namespace {

constexpr char kDeletedFlag = '*';

// Whose turn it is to read and to write, shared by the sides; a failure stops them all.
class Turns {
 public:
  // Waits until turn `turn` may read (or write); false when a side stopped the list meanwhile.
  bool WaitToRead(std::uint64_t turn) { return WaitFor(reading, turn); }
  bool WaitToWrite(std::uint64_t turn) { return WaitFor(writing, turn); }
  void DoneReading() { Pass(reading); }
  void DoneWriting() { Pass(writing); }
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(mutex);
      stopped = true;
    }
    changed.notify_all();
  }

 private:
  bool WaitFor(const std::uint64_t& next, std::uint64_t turn) {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [&] { return stopped || next == turn; });
    return !stopped;
  }
  void Pass(std::uint64_t& next) {
    {
      std::lock_guard<std::mutex> hold(mutex);
      ++next;
    }
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t reading = 0;
  std::uint64_t writing = 0;
  bool stopped = false;
};

// Lists the turns `turn`, `turn` + `step`, ... of the records `first` to `last`.
RecordListResult ListTurns(ListSide& side, Turns& turns, std::uint64_t turn, std::uint64_t step, std::uint32_t first,
                           std::uint32_t last) {
  RecordListResult result;
  for (;; turn += step) {
    const std::uint64_t start = first + turn * kListChunkRecords;
    if (start > last) break;
    const auto end = static_cast<std::uint32_t>(std::min<std::uint64_t>(last, start + kListChunkRecords - 1));
    if (!turns.WaitToRead(turn)) break;
    auto number = static_cast<std::uint32_t>(start);
    const msgdb::MessageRecord* read = nullptr;
    msgdb::ArchiveResult readResult = side.reader.ReadRecord(number, read);  // reads the whole turn's
    turns.DoneReading();
    for (;;) {
      if (!readResult.IsOk()) {
        result.failed = readResult;
        result.failedRecord = number;
        break;
      }
      const msgdb::MessageRecord& record = *read;
      // Marked deleted by another dBase program: no longer a message of the archive.
      if (record.bytes[0] != kDeletedFlag && side.filter.MatchesRecord(record)) {
        ++result.matches;
        side.output.AddMessageLineInRoom(side.lines.Format(number, record));
      }
      if (number == end) break;
      readResult = side.reader.ReadRecord(++number, read);
    }
    if (!turns.WaitToWrite(turn)) {
      result.failed = {};  // not shown: an earlier turn's failure ended the list
      break;
    }
    side.output.Flush();
    if (!result.failed.IsOk()) {
      turns.Stop();  // the lines before the record are shown, and no later turn's
      return result;
    }
    turns.DoneWriting();
  }
  side.output.Discard();  // a later turn's lines, after another side failed
  return result;
}

}  // namespace

RecordListResult ListRecords(ListSide& side, ListSide* secondSide, std::uint32_t first, std::uint32_t last) {
  Turns turns;
  if (last < first) return {};
  if (secondSide == nullptr) return ListTurns(side, turns, 0, 1, first, last);
  RecordListResult second;
  std::thread thread([&] { second = ListTurns(*secondSide, turns, 1, 2, first, last); });
  RecordListResult result = ListTurns(side, turns, 0, 2, first, last);
  thread.join();
  // Only the side whose lines showed a failure gives it: it stopped the other one.
  if (!second.failed.IsOk()) {
    result.failed = second.failed;
    result.failedRecord = second.failedRecord;
  }
  result.matches += second.matches;
  return result;
}

}  // namespace dump
