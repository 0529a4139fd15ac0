#ifndef MSGDB_MESSAGE_TABLE_H_
#define MSGDB_MESSAGE_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgdb/dbf_table.h"
#include "msgdb/message_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace msgdb {

// Result of MessageTable::BeginMemo.
enum class [[nodiscard]] BeginMemoResult : std::int8_t{
    kOk = 0,
    kCannotOpen = 1,  // MSG.DBT can be neither opened nor created; no stream, block 0
};

// Result of MessageTable::EndMemo.
enum class [[nodiscard]] EndMemoResult : std::int8_t{
    kOk = 0,
    kFailed = -1,  // a write of the memo or its header, or the close, failed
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
  bool writeFailed = false;  // a write of this memo failed; EndMemo reports it
};

// MSG.DBF with the message schema, and its memo file MSG.DBT beside it. The owner sets `path`
// before Open; everything the file system, clock and console hold must outlive the table. With
// `verbose` set, Open prints the creating and opening lines.
//
// Messages are written in batches: memos and records gather in memory and go to the files together,
// the memos (and the memo header) first, then their records, so that no record is written before its
// memo. A failed write is reported by the call that makes it (EndMemo, Append or Close), and
// FailedPath tells which file failed; the records of memos that were lost are then not counted.
class MessageTable {
 public:
  MessageTable(platform::FileSystem& files, platform::Clock& clock, platform::Console& output);

  // Creates MSG.DBF (and an empty MSG.DBT) when it is missing or empty, else opens it. An existing file that is not
  // a message table of this layout, or is shorter than its records, is refused with kIoError and
  // left as it was.
  DbfStatus Open();
  DbfStatus Create();
  // Appends the 209 bytes of the record.
  DbfStatus Append(const MessageRecord& record);
  // Writes the gathered memos and records now. False when a write failed.
  bool WriteBatch();
  // The file whose write failed last: MSG.DBT or MSG.DBF.
  std::string FailedPath() const { return memoWriteFailed ? MemoPath() : path; }
  // Closes MSG.DBF after making it and MSG.DBT durable. Fails when either could not be made so.
  DbfStatus Close();
  // Opens MSG.DBT (at the first memo; it then stays open with the table), pads it to a block
  // boundary and gives the stream for the new memo, which starts at a block, and that block's number.
  BeginMemoResult BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber);
  // Ends the memo with 1A 1A; the memo header then holds the next free block once the batch is out.
  EndMemoResult EndMemo(std::unique_ptr<MemoStream> stream);

  std::string MemoPath() const;  // path with its last character replaced by 'T'

  std::string path;
  DbfTable table;
  bool verbose = false;

 private:
  bool IsMessageTable(std::int64_t fileSize);

  friend class MemoStream;
  bool CloseMemoFile();
  void AddToMemo(MemoStream& stream, std::string_view bytes);

  platform::FileSystem& fileSystem;
  platform::Console& console;
  bool memoWritten = false;  // a memo went into MSG.DBT since Open, so Close must make it durable
  // MSG.DBT from the first memo of a run until Close; closed after a failed write, so that the
  // next memo finds the file's real end again.
  std::unique_ptr<platform::File> memoFile;
  std::int64_t memoFileSize = 0;  // bytes of MSG.DBT on disk
  std::string pendingMemos;       // memo bytes that follow them, not written yet
  bool memoWriteFailed = false;
  bool batchFailed = false;  // a batch failed to go out since Open: nothing more is stored
};

// True when the path names an existing file.
bool FileExists(platform::FileSystem& fileSystem, const std::string& path);

}  // namespace msgdb

#endif  // MSGDB_MESSAGE_TABLE_H_
