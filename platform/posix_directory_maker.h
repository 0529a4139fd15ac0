#ifndef PLATFORM_POSIX_DIRECTORY_MAKER_H_
#define PLATFORM_POSIX_DIRECTORY_MAKER_H_

#include "platform/directory_maker.h"

namespace platform {

// Directories of the real disk through mkdir; the umask may take bits off the mode, never add any.
class PosixDirectoryMaker : public DirectoryMaker {
 public:
  bool MakeDirectories(const std::string& path) override;
};

}  // namespace platform

#endif  // PLATFORM_POSIX_DIRECTORY_MAKER_H_
