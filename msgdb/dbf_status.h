#ifndef MSGDB_DBF_STATUS_H_
#define MSGDB_DBF_STATUS_H_

#include <cstdint>

namespace msgdb {

// Outcome of the last DbfTable operation, kept in DbfTable::status; MessageTable reports it in the
// archive's terms (archive_result.h). In the status byte the two failures are 254 and 255.
enum class [[nodiscard]] DbfStatus : std::int8_t{
    kOk = 0,
    kRefused = 1,    // already open, past the last record, or nothing left to read
    kNoMemory = -2,  // the byte 254: no room for the record buffer, or closing failed
    kIoError = -1,   // the byte 255: cannot open or create, closed as refused, or fewer bytes moved
};

}  // namespace msgdb

#endif  // MSGDB_DBF_STATUS_H_
