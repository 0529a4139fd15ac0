#include "platform/posix_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

class PosixFile : public File {
 public:
  explicit PosixFile(int openDescriptor) : descriptor(openDescriptor) {}
  ~PosixFile() override {
    if (descriptor >= 0) ::close(descriptor);
  }

  long Read(char* buffer, long count) override {
    long total = 0;
    while (total < count) {
      const ssize_t moved = ::read(descriptor, buffer + total, static_cast<size_t>(count - total));
      if (moved < 0 && errno == EINTR) continue;
      if (moved < 0) return total > 0 ? total : -1;
      if (moved == 0) break;
      total += moved;
    }
    return total;
  }

  long Write(const char* bytes, long count) override {
    long total = 0;
    while (total < count) {
      const ssize_t moved = ::write(descriptor, bytes + total, static_cast<size_t>(count - total));
      if (moved < 0 && errno == EINTR) continue;
      if (moved <= 0) return total > 0 ? total : -1;
      total += moved;
    }
    return total;
  }

  long WriteAt(std::int64_t offset, const char* bytes, long count) override {
    long total = 0;
    while (total < count) {
      const ssize_t moved =
          ::pwrite(descriptor, bytes + total, static_cast<size_t>(count - total), static_cast<off_t>(offset + total));
      if (moved < 0 && errno == EINTR) continue;
      if (moved <= 0) return total > 0 ? total : -1;
      total += moved;
    }
    return total;
  }

  std::int64_t Seek(std::int64_t offset, SeekFrom from) override {
    const int whence = from == SeekFrom::kStart ? SEEK_SET : from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(descriptor, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
  }

  bool Sync() override {
    int result;
    do {
      result = ::fsync(descriptor);
    } while (result < 0 && errno == EINTR);
    return result == 0;
  }

  bool Close() override {
    if (descriptor < 0) return false;
    const int result = ::close(descriptor);
    descriptor = -1;
    // After EINTR the descriptor is gone on Linux; only a real error counts.
    return result == 0 || errno == EINTR;
  }

  bool LockExclusive(int waitMs) override {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however it grows
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return true;
      if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  int descriptor;
};

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kCreate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kOpenOrCreate:
      return O_RDWR | O_CREAT;
  }
  return O_RDONLY;
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, OpenMode mode) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<PosixFile>(descriptor);
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  // A plain rename would replace an existing file; this never does.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that flag: a hard link fails just as well when the name exists.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  (void)::unlink(to.c_str());  // put things back as they were; the old name still holds the file
  return false;
}

bool PosixFileSystem::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace platform
