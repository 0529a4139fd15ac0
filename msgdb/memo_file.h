#ifndef MSGDB_MEMO_FILE_H_
#define MSGDB_MEMO_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/writeback_hints.h"

namespace msgdb {

// Outcome of MemoFile::Open; nothing is written in any case.
enum class [[nodiscard]] MemoOpenResult : std::int8_t{
    kOpened = 0,
    kMissing = 1,     // nothing is there
    kCannotOpen = 2,  // a regular file that cannot be opened for writing
    kForeign = 3,     // no memo file of a table: not a regular file, cut inside its header, or a next
                      // free block far past its end
    kReadFailed = 4,  // its header could not be read
};

// A table's memo file (MSG.DBT) while the table is open: 512-byte blocks, block 0 the header whose
// first four bytes hold the next free block. It is only written while its table's lock is held.
// The file system must outlive it.
class MemoFile {
 public:
  explicit MemoFile(platform::FileSystem& files);

  // Makes the file with its header block alone, next free block 1, whole or not at all: kExists
  // when the name has appeared meanwhile, kFailed when it could not be made durable (its name may
  // be there all the same). Open it afterwards.
  platform::PlaceResult Create(const std::string& path);
  // Opens the file for writing and reads its header. An empty file is taken (its header block comes
  // with the first memo); whether it may be, with records that point into it, is the owner's call.
  MemoOpenResult Open(const std::string& path);
  bool IsOpen() const { return file != nullptr; }

  // The next free block as the header holds it, and the file's size, as found at Open.
  std::uint32_t NextFreeBlock() const { return headerNextFree; }
  std::int64_t Size() const { return fileSize; }
  // Where a new memo may start: at the next free block, or past the file's end when memos of a run
  // that stopped early lie behind that block, so that those are never written over.
  std::int64_t FreeSpaceStart() const;

  // Writes bytes at the end of the file; those that reached it count in Size() (false when not all).
  bool Append(std::string_view bytes);
  // Writes the header's next free block: the first block behind everything in the file.
  bool WriteNextFreeBlock();
  bool Sync();
  bool Close();  // false when the platform reports a failure; closed either way
  // The speed hints of the open file, for a writer that streams memos into it; null when closed
  // or when the platform has none.
  platform::WritebackHints* Hints() const { return file ? platform::WritebackHintsOf(*file) : nullptr; }

 private:
  platform::FileSystem& fileSystem;
  std::unique_ptr<platform::File> file;
  std::uint32_t headerNextFree = 0;
  std::int64_t fileSize = 0;
};

}  // namespace msgdb

#endif  // MSGDB_MEMO_FILE_H_
