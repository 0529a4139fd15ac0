#ifndef MSGDB_MESSAGE_TABLE_H_
#define MSGDB_MESSAGE_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgdb/batch_writer.h"
#include "msgdb/dbf_table.h"
#include "msgdb/memo_file.h"
#include "msgdb/message_record.h"
#include "msgdb/table_result.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace msgdb {

// Memos and records are written together once this many bytes of either wait.
constexpr std::size_t kMessageBatchBytes = 1024 * 1024;

// Result of MessageTable::BeginMemo.
enum class [[nodiscard]] BeginMemoResult : std::int8_t{
    kOk = 0,
    kCannotOpen = 1,  // no memo can be begun: the table is not open, or MSG.DBT is full (its block
                      // numbers are used up); no stream, block 0
};

class MessageTable;

// One memo being written into MSG.DBT, from MessageTable::BeginMemo to MessageTable::EndMemo: the
// body goes in through WriteLine. It works on its table, which must outlive it.
class MemoStream {
 public:
  MemoStream(const MemoStream&) = delete;
  MemoStream& operator=(const MemoStream&) = delete;

  // Writes the text, then CR LF.
  void WriteLine(std::string_view text);
  void Write(std::string_view bytes);

 private:
  friend class MessageTable;
  explicit MemoStream(MessageTable& owner) : table(owner) {}

  MessageTable& table;
};

// MSG.DBF with the message schema, and its memo file MSG.DBT beside the file that MSG.DBF is (a
// symbolic link is followed). The owner sets `path` before Open; the file system, clock and console
// must outlive the table. With `verbose` set, Open prints the creating and opening lines.
//
// Messages are written in batches: memos and records gather in memory and go to the files together,
// the memos first, then the records that point to them, on a writer thread while the program reads
// on. The first write that fails ends the run's writing: that result is what every later write
// returns, once it is known, and the records of that batch and the later ones are not stored. Close
// commits what reached the files: MSG.DBT and the records durable first, then the record count.
class MessageTable {
 public:
  MessageTable(platform::FileSystem& files, platform::Clock& clock, platform::Console& output);

  // Creates MSG.DBF (after its empty MSG.DBT) when it is missing, then opens both under the table's
  // lock, and cuts off what a run that stopped early left behind the counted records. Refused, with
  // both files as they were: a MSG.DBF that is no message table of this layout or is shorter than
  // its records (kTable); a MSG.DBT that is missing while MSG.DBF counts records, is no memo file,
  // or ends before the last record's memo (kMemo). Everything from a previous run is forgotten.
  TableResult Open();
  TableResult Create();
  // Adds the 209 bytes of the record, whose memo is ended, to the batch.
  TableResult Append(const MessageRecord& record);
  // Writes the gathered memos and records now, and waits until they are in the files.
  TableResult WriteBatch();
  // Writes the batch and commits: MSG.DBT (with its next free block) and the new records made
  // durable, then the count. Both files are closed in every case; after a failure the records that
  // reached MSG.DBF whole, with their memos, are what is stored.
  TableResult Close();
  // Gives the stream for a new memo, which starts at a block boundary, and that block's number.
  BeginMemoResult BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber);
  // Ends the memo with 1A 1A. Fails when a part of it could not be written.
  TableResult EndMemo(std::unique_ptr<MemoStream> stream);

  // Records appended since Open that are written into MSG.DBF, their memos before them; after
  // Close, those that the count commits.
  std::uint32_t RecordsWritten() const { return isClosed ? recordsCommitted : writer.RecordsWritten(); }
  std::string PathOf(ArchiveFile file) const { return file == ArchiveFile::kMemo ? memoPath : path; }
  // MSG.DBT for the table at `tablePath`: its last character replaced by 'T'.
  static std::string MemoPathFor(const std::string& tablePath);

  std::string path;
  DbfTable table;
  bool verbose = false;

 private:
  friend class MemoStream;
  bool IsMessageTable();
  TableResult OpenMemoFile();
  void AddToMemo(std::string_view bytes, bool endsLine);  // with CR LF behind it when endsLine
  void ReserveBatchRoom();
  // The first failure of the writer, once it has one.
  bool WritingFailed();
  // Hands the gathered memos and records to the writer, which writes them while reading goes on.
  TableResult HandBatch();

  platform::FileSystem& fileSystem;
  platform::Console& console;
  MemoFile memoFile;
  std::string memoPath;
  // The batch being gathered: memo bytes that follow those handed to the writer, and the records
  // that follow the table's.
  BatchBuffer pendingMemos;
  BatchBuffer pendingRecords;
  std::int64_t memoEnd = 0;        // where the memo bytes handed to the writer end in MSG.DBT
  std::int64_t memoFreeStart = 0;  // where new memos may begin, as MSG.DBT was found
  bool memoWritten = false;        // MSG.DBT has been written since Open
  bool isClosed = false;
  std::uint32_t recordsCommitted = 0;
  TableResult failure;  // the first write that failed since Open, once it is known
  // Last, so that it stops before the files it writes are closed.
  BatchWriter writer{memoFile, table};
};

// True when the path names an existing file.
bool FileExists(platform::FileSystem& fileSystem, const std::string& path);

}  // namespace msgdb

#endif  // MSGDB_MESSAGE_TABLE_H_
