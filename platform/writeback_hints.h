#ifndef PLATFORM_WRITEBACK_HINTS_H_
#define PLATFORM_WRITEBACK_HINTS_H_

#include <cstdint>

#include "platform/file_system.h"

namespace platform {

// Hints that speed up getting an open file's new bytes to disk, for a writer that streams a lot of
// them: nothing waits, and nothing they do may be counted on as durable; File::Sync alone makes a
// file durable. A platform's files may offer them beside File.
struct WritebackHints {
  virtual ~WritebackHints() = default;
  // Starts writing the bytes of a range to disk, without waiting: a later Sync has less left to do.
  // False when the platform refused.
  virtual bool StartWriteback(std::int64_t offset, std::int64_t length) = 0;
  // Starts making the contents durable on a thread of the platform's, without waiting, while the
  // writing goes on: the next Sync has less left to do. Each call is followed by a sync that begins
  // after it (one for the calls made while another ran). Sync waits for these syncs and fails when
  // one of them failed. False when none could be started.
  virtual bool StartSync() = 0;
};

// The hints of an open file, or null when its platform has none for it.
inline WritebackHints* WritebackHintsOf(File& file) { return dynamic_cast<WritebackHints*>(&file); }

}  // namespace platform

#endif  // PLATFORM_WRITEBACK_HINTS_H_
