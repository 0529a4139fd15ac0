#ifndef MSGDB_WRITEBACK_PACER_H_
#define MSGDB_WRITEBACK_PACER_H_

#include <cstdint>

#include "platform/writeback_hints.h"

namespace msgdb {

// Writes a file's new bytes back to disk in step with their writing, and starts syncs behind it.
// Each range is started on its way to the disk as soon as it is written, so that bytes do not pile
// up in memory for the sync at the end. Every so many bytes a sync is started as well: a disk with a
// cache of its own (a virtual machine's host, a drive's write cache) empties it only when told to,
// and the sync at the end would otherwise wait for all of it. Nothing here waits: a writer that
// waited for the disk would hold up the reading behind it whenever a sync holds up the disk. None
// of it makes anything durable that can be counted on; the file's Sync does.
class WritebackPacer {
 public:
  // Bytes written between two started syncs. Measured on an import of 140 MB on a virtual disk:
  // 4 to 16 MiB made it 1.15x to 1.18x of a durable copy of its export, against 1.56x without the
  // started syncs; 1 or 2 MiB commit the journal more often than the disk gains from it, and 32 or
  // 64 MiB leave more for the end (1.27x).
  static constexpr std::int64_t kBytesPerStartedSync = std::int64_t{8} << 20;

  // The bytes from `offset` on, `length` of them, were just written to the file of `hints` (null
  // for a file without them, which gets none).
  void Written(platform::WritebackHints* hints, std::int64_t offset, std::int64_t length) {
    if (hints == nullptr || length <= 0) return;
    // Only hints to the disk: a refusal changes nothing but when the bytes go out.
    (void)hints->StartWriteback(offset, length);
    unsyncedBytes += length;
    if (unsyncedBytes >= kBytesPerStartedSync) {
      (void)hints->StartSync();
      unsyncedBytes = 0;
    }
  }
  void Reset() { unsyncedBytes = 0; }

 private:
  std::int64_t unsyncedBytes = 0;  // written since the last started sync
};

}  // namespace msgdb

#endif  // MSGDB_WRITEBACK_PACER_H_
