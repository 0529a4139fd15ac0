#ifndef PLATFORM_DIRECTORY_MAKER_H_
#define PLATFORM_DIRECTORY_MAKER_H_

#include <string>

namespace platform {

// Makes directories on the user's disk.
struct DirectoryMaker {
  virtual ~DirectoryMaker() = default;
  // Makes the directory `path` with the parents it lacks, each new one open to its owner alone
  // (mode 0700). True when `path` is a directory afterwards, also when it was one before.
  virtual bool MakeDirectories(const std::string& path) = 0;
};

}  // namespace platform

#endif  // PLATFORM_DIRECTORY_MAKER_H_
