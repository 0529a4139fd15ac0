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

// The open memo file while one memo is written: the body goes in through WriteLine, buffered, and
// MessageTable::EndMemo finishes and closes it. Any failed write is remembered for EndMemo.
class MemoStream {
 public:
  explicit MemoStream(std::unique_ptr<platform::File> memoFile) : file(std::move(memoFile)) {}
  MemoStream(const MemoStream&) = delete;
  MemoStream& operator=(const MemoStream&) = delete;

  // Writes the text, then CR LF.
  void WriteLine(std::string_view text);
  void Write(std::string_view bytes);

 private:
  friend class MessageTable;
  bool Flush();

  std::unique_ptr<platform::File> file;
  std::string pending;
  bool writeFailed = false;
};

// MSG.DBF with the message schema, and its memo file MSG.DBT beside it. The owner sets `path`
// before Open; everything the file system, clock and console hold must outlive the table. With
// `verbose` set, Open prints the creating and opening lines.
class MessageTable {
 public:
  MessageTable(platform::FileSystem& files, platform::Clock& clock, platform::Console& output);

  // Creates MSG.DBF (and an empty MSG.DBT) when missing, then opens it. An existing file that is not
  // a message table of this layout, or is shorter than its records, is refused with kIoError and
  // left as it was.
  DbfStatus Open();
  DbfStatus Create();
  // Appends the 209 bytes of the record.
  DbfStatus Append(const MessageRecord& record);
  // Closes MSG.DBF after making it and MSG.DBT durable. Fails when either could not be made so.
  DbfStatus Close();
  // Opens MSG.DBT, pads it to a block boundary and gives the stream positioned at the new memo's
  // first block, and that block's number.
  BeginMemoResult BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber);
  // Ends the memo with 1A 1A, stores the next free block in the memo header and closes the stream.
  EndMemoResult EndMemo(std::unique_ptr<MemoStream> stream);

  std::string MemoPath() const;  // path with its last character replaced by 'T'

  std::string path;
  DbfTable table;
  bool verbose = false;

 private:
  bool IsMessageTable(std::int64_t fileSize);

  platform::FileSystem& fileSystem;
  platform::Console& console;
  bool memoWritten = false;  // a memo went into MSG.DBT since Open, so Close must make it durable
};

// True when the path names an existing file.
bool FileExists(platform::FileSystem& fileSystem, const std::string& path);

}  // namespace msgdb

#endif  // MSGDB_MESSAGE_TABLE_H_
