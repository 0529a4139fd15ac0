/*
 * Reads a whole file into memory through POSIX calls and hands the contents over only on success,
 * leaving the caller's string alone otherwise.
 */
#include "terminal/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace terminal {

bool ReadWholeFile(const std::string& path, long limitBytes, std::string& bytes) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
  std::string contents;
  char buffer[8192];
  bool good = true;
  for (;;) {
    const ssize_t moved = read(descriptor, buffer, sizeof buffer);
    // A signal arrived before any data did, so the read is tried again.
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) good = false;
    if (moved <= 0) break;
    contents.append(buffer, static_cast<std::size_t>(moved));
    // Checked after the append, so a file of exactly limitBytes passes.
    if (static_cast<long>(contents.size()) > limitBytes) {
      good = false;
      break;
    }
  }
  close(descriptor);  // read only: closing cannot lose anything
  if (good) bytes = std::move(contents);
  return good;
}

}  // namespace terminal
