#ifndef MSGDB_ARCHIVE_FILES_H_
#define MSGDB_ARCHIVE_FILES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "msgdb/archive_result.h"
#include "platform/file_system.h"

namespace msgdb {

// The rules of the pair MSG.DBF and MSG.DBT that the writer and the reader share: where the memo
// file lies, which paths may be opened as files of the archive, and when a MSG.DBT belongs to its
// table. The layout of the table itself is message_layout's.

// MSG.DBT for the MSG.DBF at `tablePath`: beside the file that MSG.DBF is, symbolic links followed,
// so that records and their memos are never split across directories; beside `tablePath` itself
// while nothing is there. The last character of the table's name becomes 'T'.
std::string MemoPathFor(platform::FileSystem& files, const std::string& tablePath);

// What opening a file of the archive found.
enum class [[nodiscard]] OpenedFile : std::uint8_t{
    kOpened = 0,
    kMissing = 1,     // nothing is at the path
    kNotAFile = 2,    // a directory, or something else that is no regular file: no file of an archive
    kCannotOpen = 3,  // a regular file that cannot be opened in the mode asked
};

// Opens the file at `path` in `mode` when it is a regular file; `file` is null unless kOpened.
OpenedFile OpenArchiveFile(platform::FileSystem& files, const std::string& path, platform::OpenMode mode,
                           std::unique_ptr<platform::File>& file);
// The outcome that a file which did not open gives: missing or unopenable kCannotOpen, no file at
// all kForeign.
ArchiveStatus StatusOf(OpenedFile opened);

// The number of 512-byte blocks of MSG.DBT that hold `size` bytes: size / 512 rounded up.
std::uint32_t BlocksCovering(std::int64_t size);

// Whether a MSG.DBT of `size` bytes whose header names `nextFreeBlock` can be a table's memo file:
// it holds its header block, and its next free block lies at most one block past its end. A
// foreign file's first bytes read as any number.
bool IsMemoFileHeader(std::int64_t size, std::uint32_t nextFreeBlock);
// Whether a record's memo can begin at `block` of such a MSG.DBT: behind the header (block 0),
// before the next free block, and inside the file.
bool IsMemoInUse(std::uint32_t block, std::uint32_t nextFreeBlock, std::int64_t size);

}  // namespace msgdb

#endif  // MSGDB_ARCHIVE_FILES_H_
