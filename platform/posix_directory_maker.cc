#include "platform/posix_directory_maker.h"

#include <errno.h>
#include <sys/stat.h>

#include "platform/failure_reason.h"

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = 0700;

bool IsDirectory(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    NoteSystemError();
    return false;
  }
  if (S_ISDIR(status.st_mode)) return true;
  NoteFailureReason(SystemErrorText(ENOTDIR));
  return false;
}

bool MadeOrThere(const std::string& path) {
  if (mkdir(path.c_str(), kOwnerOnly) == 0 || errno == EEXIST) return true;
  NoteSystemError();
  return false;
}

}  // namespace

bool PosixDirectoryMaker::MakeDirectories(const std::string& path) {
  if (path.empty()) {
    NoteFailureReason(SystemErrorText(ENOENT));
    return false;
  }
  // Each parent in turn, from the top; one that is there already is fine, whoever made it.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string parent = path.substr(0, slash);
    if (parent.back() == '/') continue;  // a doubled slash
    if (!MadeOrThere(parent)) return false;
  }
  return MadeOrThere(path) && IsDirectory(path);
}

}  // namespace platform
