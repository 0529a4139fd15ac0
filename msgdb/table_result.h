#ifndef MSGDB_TABLE_RESULT_H_
#define MSGDB_TABLE_RESULT_H_

#include <cstdint>

#include "msgdb/dbf_status.h"

namespace msgdb {

// The two files of the archive, to name the one an operation failed on.
enum class ArchiveFile : std::uint8_t { kNone = 0, kTable = 1, kMemo = 2 };

// Outcome of an operation that opens or writes the archive: the status, and the file that failed.
struct [[nodiscard]] TableResult {
  DbfStatus status = DbfStatus::kOk;
  ArchiveFile failedFile = ArchiveFile::kNone;

  bool IsOk() const { return status == DbfStatus::kOk; }
};

inline bool operator==(TableResult a, TableResult b) { return a.status == b.status && a.failedFile == b.failedFile; }
inline bool operator!=(TableResult a, TableResult b) { return !(a == b); }

}  // namespace msgdb

#endif  // MSGDB_TABLE_RESULT_H_
