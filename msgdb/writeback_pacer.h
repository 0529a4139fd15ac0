#ifndef MSGDB_WRITEBACK_PACER_H_
#define MSGDB_WRITEBACK_PACER_H_

#include <cstdint>

#include "platform/file_system.h"

namespace msgdb {

// Writes a file's new bytes back to disk in step with their writing: each range is started as soon
// as it is written, and the one before it is waited for. The disk then works all along, as fast as
// it can, the memory held by bytes waiting for it stays small, and the sync at the end finds little
// left. None of it makes anything durable; the file's Sync does.
class WritebackPacer {
 public:
  // The bytes from `offset` on, `length` of them, were just written to `file`.
  void Written(platform::File& file, std::int64_t offset, std::int64_t length) {
    if (length <= 0) return;
    // Only hints to the disk: a refusal changes nothing but when the bytes go out.
    (void)file.StartWriteback(offset, length);
    if (previousLength > 0) (void)file.WaitForWriteback(previousOffset, previousLength);
    previousOffset = offset;
    previousLength = length;
  }
  void Reset() { previousOffset = previousLength = 0; }

 private:
  std::int64_t previousOffset = 0;
  std::int64_t previousLength = 0;
};

}  // namespace msgdb

#endif  // MSGDB_WRITEBACK_PACER_H_
