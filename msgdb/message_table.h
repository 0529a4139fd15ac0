#ifndef MSGDB_MESSAGE_TABLE_H_
#define MSGDB_MESSAGE_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgdb/archive_result.h"
#include "msgdb/batch_writer.h"
#include "msgdb/dbf_table.h"
#include "msgdb/memo_file.h"
#include "msgdb/message_record.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace msgdb {

// Result of MessageTable::BeginMemo.
enum class [[nodiscard]] BeginMemoResult : std::int8_t{
    kOk = 0,
    kCannotOpen = 1,  // no memo can be begun: the table is not open, or MSG.DBT is full (its block
                      // numbers are used up); no stream, block 0
};

// What MessageTable::Open did: its outcome, and what it made of MSG.DBF on the way, for the lines
// the import program prints.
struct [[nodiscard]] TableOpened {
  ArchiveResult result;
  bool created = false;    // MSG.DBF was missing, and Open set out to make it (made or not)
  bool completed = false;  // MSG.DBF held what an interrupted creation left, and got its whole header
};

// One memo being written into MSG.DBT, from MessageTable::BeginMemo to MessageTable::EndMemo: the
// body goes in through WriteLine. It works on its table's writer, which must outlive it.
class MemoStream {
 public:
  MemoStream(const MemoStream&) = delete;
  MemoStream& operator=(const MemoStream&) = delete;

  // Writes the text, then CR LF.
  void WriteLine(std::string_view text) { writer.AddLineToMemo(text); }
  // Writes whole lines that already end in CR LF, as WriteLine would write them one by one.
  void WriteLines(std::string_view lines) { writer.AddLinesToMemo(lines); }
  void Write(std::string_view bytes) { writer.AddToMemo(bytes); }

 private:
  friend class MessageTable;
  explicit MemoStream(BatchWriter& owner) : writer(owner) {}

  BatchWriter& writer;
};

// MSG.DBF with the message schema, and its memo file MSG.DBT beside the file that MSG.DBF is (see
// archive_files.h). The owner sets `path` before Open; the file system and the clock must outlive
// the table. Nothing is printed: Open and Close report what they did.
//
// Messages are written in batches by a BatchWriter, on the thread that `writerThread` names, while
// the program reads on. The first write that fails ends the run's writing: that result is what
// every later write returns, once it is known, and the records of that batch and the later ones are
// not stored. Close commits what reached the files: MSG.DBT and the records durable first, then the
// record count.
class MessageTable {
 public:
  MessageTable(platform::FileSystem& files, platform::Clock& clock, WriterThread writerThread);

  // Creates MSG.DBF (after its empty MSG.DBT) when it is missing, then opens both under the table's
  // lock, and cuts off what a run that stopped early left behind the counted records. Refused, with
  // both files as they were: a MSG.DBF that cannot be opened or locked (kCannotOpen), or that is no
  // message table of this layout or is shorter than its records (kForeign); a MSG.DBT that is
  // missing while MSG.DBF counts records or cannot be opened (kCannotOpen), or that does not belong
  // to the table (kForeign): not a regular file, cut inside its header, a next free block of 0 or
  // far past its end, or ending before the memo of the last record that has one. Everything from a
  // previous run is forgotten.
  TableOpened Open();
  // Adds the 209 bytes of the record, whose memo is ended, to the batch.
  ArchiveResult Append(const MessageRecord& record);
  // Writes the batch and commits: MSG.DBT (with its next free block) and the new records made
  // durable, then the count. Both files are closed in every case; after a failure the records that
  // reached MSG.DBF whole, with their memos, are what is stored.
  ArchiveResult Close();
  // Gives the stream for a new memo, which starts at a block boundary, and that block's number.
  BeginMemoResult BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber);
  // Ends the memo with 1A 1A. Fails when a part of it could not be written.
  ArchiveResult EndMemo(std::unique_ptr<MemoStream> stream);
  // The same for a program that writes one memo after another: the memo begun goes in through the
  // table's own stream, Memo(), until EndMemo() ends it.
  BeginMemoResult BeginMemo(std::uint32_t& blockNumber);
  MemoStream& Memo() { return memo; }
  ArchiveResult EndMemo() { return writer.EndMemo(); }

  // Records appended since Open that are written into MSG.DBF, their memos before them; after
  // Close, those that the count commits.
  std::uint32_t RecordsWritten() const { return isWriting ? writer.RecordsWritten() : recordsCommitted; }
  std::string PathOf(ArchiveFile file) const { return file == ArchiveFile::kMemo ? memoPath : path; }

  std::string path;
  DbfTable table;

 private:
  // Makes MSG.DBF with its empty MSG.DBT; false when either cannot be made (`result` says which).
  bool Create(TableOpened& opened);
  ArchiveResult CheckTable();
  ArchiveResult OpenMemoFile();
  // Whether MSG.DBT holds the memo of the last record that has one, looking back over no more
  // records than one read of 64 KiB holds.
  ArchiveResult CheckLastMemo();

  platform::FileSystem& fileSystem;
  MemoFile memoFile;
  std::string memoPath;
  bool isWriting = false;  // from an Open that succeeded to Close
  std::uint32_t recordsCommitted = 0;
  // Last, so that it stops before the files it writes are closed.
  BatchWriter writer;
  MemoStream memo{writer};
};

// True when the path names an existing file.
bool FileExists(platform::FileSystem& fileSystem, const std::string& path);

}  // namespace msgdb

#endif  // MSGDB_MESSAGE_TABLE_H_
