/*
 * Collects a file or device in a local string, up to 8192 bytes at a time, and hands it over only
 * when the end came within the limit. After any other result the caller's string is unchanged.
 */
#include "platform/posix_whole_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/failure_reason.h"
#include "platform/retry_interrupted.h"

namespace platform {

WholeFileRead PosixWholeFileReader::ReadWholeFile(const std::string& path, long limitBytes, std::string& bytes) {
  const int descriptor = RetryInterrupted([&path] { return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  if (descriptor < 0) {
    NoteSystemError();
    return WholeFileRead::kNotOpened;
  }
  std::string contents;
  char buffer[8192];
  WholeFileRead result = WholeFileRead::kRead;
  for (;;) {
    const ssize_t moved = RetryInterrupted([&] { return read(descriptor, buffer, sizeof buffer); });
    if (moved < 0) {
      NoteSystemError();
      result = WholeFileRead::kFailed;
    }
    if (moved <= 0) break;
    contents.append(buffer, static_cast<std::size_t>(moved));
    // Checking after each piece also stops a device that never ends; at most one buffer beyond the
    // limit is held.
    if (static_cast<long>(contents.size()) > limitBytes) {
      result = WholeFileRead::kTooLarge;
      break;
    }
  }
  (void)close(descriptor);  // read only: closing cannot lose anything
  if (result == WholeFileRead::kRead) bytes = std::move(contents);
  return result;
}

}  // namespace platform
