#ifndef PLATFORM_POSIX_FILE_SYSTEM_H_
#define PLATFORM_POSIX_FILE_SYSTEM_H_

#include "platform/file_system.h"

namespace platform {

// Files of the real disk through POSIX calls, with 64-bit offsets. New files get the mode 0666 less
// the umask. Locks are open-file-description locks, so they belong to one open file, not the process.
class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  bool Exists(const std::string& path) override;
  PathKind Kind(const std::string& path) override;
  std::string ResolvePath(const std::string& path) override;
  // Through an unnamed file (O_TMPFILE) linked into place, or a temporary name where the file
  // system has no unnamed files.
  PlaceResult PlaceNewFile(const std::string& path, std::string_view bytes) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
};

}  // namespace platform

#endif  // PLATFORM_POSIX_FILE_SYSTEM_H_
