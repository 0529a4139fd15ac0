// Opens arbitrary bytes as MSG.DBF, held in memory: once as a plain dBase table (open, load the
// descriptors, read every record, close) and once as the message table, which must either refuse
// the file untouched or take a new message and open again with it. Any crash, sanitizer finding or
// broken invariant below is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "msgdb/dbf_format.h"
#include "msgdb/dbf_table.h"
#include "msgdb/message_record.h"
#include "msgdb/message_table.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"

namespace {

using fuzz_checks::Check;
using fuzz_checks::Uint32At;

constexpr const char* kTable = "/archive/MSG.DBF";
constexpr const char* kMemo = "/archive/MSG.DBT";

void ReadAsDbfTable(const std::string& bytes) {
  platform::MemoryFileSystem files;
  files.SetContents(kTable, bytes);
  platform::FixedClock clock({2024, 3, 5});
  msgdb::DbfTable table(files, clock);
  table.Open(kTable);
  if (table.status != msgdb::DbfStatus::kOk) {
    Check(!table.isOpen, "a table that failed to open is not open");
    Check(files.Contents(kTable) == bytes, "a failed open writes nothing");
    return;
  }
  table.LoadDescriptors();
  if (msgdb::kFileHeaderBytes + msgdb::kDescriptorBytes * static_cast<std::size_t>(table.fieldCount) <= bytes.size())
    Check(table.status == msgdb::DbfStatus::kOk, "descriptors that are in the file load");
  std::uint64_t recordsRead = 0;
  for (;;) {
    table.ReadNext();
    if (table.status != msgdb::DbfStatus::kOk) break;
    // A read that took no byte would be reported again and again: the loop would never end.
    Check(table.recordLength > 0, "ReadNext reports a record read that took no byte");
    ++recordsRead;
    Check(recordsRead <= table.recordCount, "ReadNext stops after the records the header counts");
  }
  const std::uint32_t count = table.recordCount;
  const std::int64_t recordsEnd = table.dataEnd;
  table.Close();
  Check(table.status == msgdb::DbfStatus::kOk && !table.isOpen, "a table in memory closes");
  const std::string closed = files.Contents(kTable);
  if (recordsEnd >= msgdb::kFileHeaderBytes && static_cast<std::int64_t>(bytes.size()) >= recordsEnd) {
    Check(static_cast<std::int64_t>(closed.size()) == recordsEnd + 1 && closed.back() == '\x1A',
          "Close ends the file with one end byte right behind the counted records");
  } else {
    Check(closed.size() == bytes.size(),
          "Close does not lengthen a file that lacks counted records, nor cut its header");
  }
  Check(Uint32At(closed, msgdb::kRecordCountOffset) == count, "Close writes the record count");
}

void StoreAsMessageTable(const std::string& bytes) {
  platform::MemoryFileSystem files;
  files.SetContents(kTable, bytes);
  platform::FixedClock clock({2024, 3, 5});
  std::uint32_t countBefore = 0;
  msgdb::MessageRecord record;
  {
    msgdb::MessageTable table(files, clock, msgdb::WriterThread::kNone);
    table.path = kTable;
    if (!table.Open().result.IsOk()) {
      Check(!table.table.isOpen, "a refused table is not open");
      Check(files.Contents(kTable) == bytes, "a refused table is left as it was");
      Check(!files.Exists(kMemo), "a refused table gets no memo file");
      return;
    }
    countBefore = table.table.recordCount;
    std::unique_ptr<msgdb::MemoStream> memo;
    std::uint32_t block = 0;
    Check(table.BeginMemo(memo, block) == msgdb::BeginMemoResult::kOk, "the memo file is made");
    memo->WriteLine("Hola");
    Check(table.EndMemo(std::move(memo)).IsOk(), "the memo is ended");
    record.SetMemoBlock(block);
    Check(table.Append(record).IsOk(), "the record is appended");
    Check(table.Close().IsOk(), "the table closes");
  }

  // Opened again, the table takes the new record as its last.
  msgdb::MessageTable again(files, clock, msgdb::WriterThread::kNone);
  again.path = kTable;
  Check(again.Open().result.IsOk(), "a table we appended to opens again");
  Check(again.table.recordCount == countBefore + 1, "the new record is counted");
  again.table.GoToRecord(again.table.recordCount);
  again.table.ReadNext();
  Check(again.table.status == msgdb::DbfStatus::kOk &&
            std::string(again.table.recordBuffer.get(), msgdb::kMessageRecordBytes) ==
                std::string(record.bytes.data(), record.bytes.size()),
        "the last record is the one appended");
  (void)again.Close();  // checked above on the first table
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadAsDbfTable(bytes);
  StoreAsMessageTable(bytes);
  return 0;
}
