#ifndef MSGDB_ARCHIVE_RESULT_H_
#define MSGDB_ARCHIVE_RESULT_H_

#include <cstdint>

namespace msgdb {

// The two files of the archive, to name the one an outcome concerns.
enum class ArchiveFile : std::uint8_t { kNone = 0, kTable = 1, kMemo = 2 };

// How an operation on the archive ended, in the writer (MessageTable) and the reader
// (ArchiveReader) alike.
enum class [[nodiscard]] ArchiveStatus : std::int8_t{
    kOk = 0,
    kCannotOpen = 1,      // missing where it must be there, or it cannot be opened, made or locked
    kForeign = 2,         // no file of a message archive of this layout, or not its table's own: left alone
    kIoError = 3,         // the disk moved fewer bytes than asked, or could not make them durable
    kCannotClose = 4,     // the platform reported a failure in closing the file
    kMemoOutside = 5,     // a record's TEXT names no block of MSG.DBT that holds memos
    kMemoWithoutEnd = 6,  // no 1A 1A ends the memo before MSG.DBT's memos end
};

// An outcome and the file it concerns (kNone when it is kOk).
struct [[nodiscard]] ArchiveResult {
  ArchiveStatus status = ArchiveStatus::kOk;
  ArchiveFile file = ArchiveFile::kNone;

  bool IsOk() const { return status == ArchiveStatus::kOk; }
};

inline bool operator==(ArchiveResult a, ArchiveResult b) { return a.status == b.status && a.file == b.file; }
inline bool operator!=(ArchiveResult a, ArchiveResult b) { return !(a == b); }

}  // namespace msgdb

#endif  // MSGDB_ARCHIVE_RESULT_H_
