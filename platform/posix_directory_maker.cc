#include "platform/posix_directory_maker.h"

#include <errno.h>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = 0700;

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool PosixDirectoryMaker::MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  // Each parent in turn, from the top; one that is there already is fine, whoever made it.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string parent = path.substr(0, slash);
    if (parent.back() == '/') continue;  // a doubled slash
    if (mkdir(parent.c_str(), kOwnerOnly) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), kOwnerOnly) != 0 && errno != EEXIST) return false;
  return IsDirectory(path);
}

}  // namespace platform
