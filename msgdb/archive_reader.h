#ifndef MSGDB_ARCHIVE_READER_H_
#define MSGDB_ARCHIVE_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgdb/archive_result.h"
#include "msgdb/message_record.h"
#include "platform/file_system.h"

namespace msgdb {

// Reads the archive while other programs may be writing it: MSG.DBF and MSG.DBT are opened for
// reading only and no lock is taken, so a reader never waits for a writer, nor a writer for it.
// The record count is read once, at Open, and only the records it counts are read: a writer makes
// records and their memos durable before it counts them, so each of those is whole. Memory stays
// the same whatever the archive's size: records are read in chunks, and one memo is held at a
// time. The file system must outlive the reader.
class ArchiveReader {
 public:
  explicit ArchiveReader(platform::FileSystem& files);
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Opens MSG.DBF at `tablePath` and reads its header. kCannotOpen when it is missing or cannot be
  // opened; refused (kForeign) as the writers refuse it: no regular file, not a message table of
  // this layout, or shorter than its counted records; kIoError when it cannot be read.
  ArchiveResult Open(const std::string& tablePath);
  // Opens MSG.DBT beside the file MSG.DBF is (see archive_files.h), for ReadMemo. Refused when it is
  // missing while records are counted (kCannotOpen), or when it is no memo file of a table
  // (kForeign): not a regular file, shorter than its header block, or with a next free block far
  // past its end. Call after Open.
  ArchiveResult OpenMemos();

  std::uint32_t RecordCount() const { return recordCount; }
  // Record `recordNumber`, counted from 1 to RecordCount, where it lies among those read in one
  // chunk: `record` stays valid until the next ReadRecord, and null after a failure (kIoError, for
  // a number that names no counted record too).
  ArchiveResult ReadRecord(std::uint32_t recordNumber, const MessageRecord*& record);
  // The memo that the record's TEXT points to, without its 1A 1A. A blank TEXT gives no memo:
  // hasMemo false and an empty body. kMemoOutside when TEXT names no block that holds memos,
  // kMemoWithoutEnd when no 1A 1A ends it there. Needs OpenMemos.
  ArchiveResult ReadMemo(const MessageRecord& record, std::string& body, bool& hasMemo);

  std::string PathOf(ArchiveFile file) const { return file == ArchiveFile::kMemo ? memoPath : tablePath; }

 private:
  // Holds MSG.DBT's bytes from `offset` on in the window, as many as fit before `limit`.
  bool FillWindow(std::int64_t offset, std::int64_t limit);

  platform::FileSystem& fileSystem;
  std::string tablePath;
  std::string memoPath;
  std::unique_ptr<platform::File> table;
  std::unique_ptr<platform::File> memos;
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  // The records read last: chunkCount of them from record chunkFirst on.
  std::vector<MessageRecord> chunk;
  std::uint32_t chunkFirst = 0;
  std::uint32_t chunkCount = 0;
  // MSG.DBT as found by OpenMemos, its size and next free block: memos lie below memoLimit, the
  // smaller of its size and its next free block's start. A window of its bytes from windowStart on.
  std::int64_t memoLimit = 0;
  std::int64_t memoSize = 0;
  std::uint32_t nextFreeBlock = 0;
  std::vector<char> window;
  std::int64_t windowStart = 0;
  std::int64_t windowLength = 0;
};

}  // namespace msgdb

#endif  // MSGDB_ARCHIVE_READER_H_
