#include "platform/posix_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/failure_reason.h"
#include "platform/retry_interrupted.h"
#include "platform/writeback_hints.h"

namespace platform {
namespace {

// Gives `succeeded`, noting the reason of errno when it is false.
bool Noted(bool succeeded) {
  if (!succeeded) NoteSystemError();
  return succeeded;
}

bool SyncDescriptor(int descriptor) {
  return Noted(RetryInterrupted([&] { return ::fsync(descriptor); }) == 0);
}

bool DataSyncDescriptor(int descriptor) {
  return Noted(RetryInterrupted([&] { return ::fdatasync(descriptor); }) == 0);
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  const int descriptor = RetryInterrupted([&] { return ::open(path, flags | O_CLOEXEC, mode); });
  if (descriptor < 0) NoteSystemError();
  return descriptor;
}

class PosixFile : public File, public WritebackHints {
 public:
  explicit PosixFile(int openDescriptor) : descriptor(openDescriptor) {}
  ~PosixFile() override {
    JoinStartedSync();
    if (descriptor >= 0) ::close(descriptor);
  }

  long Read(char* buffer, long count) override {
    long total = 0;
    while (total < count) {
      const ssize_t moved =
          RetryInterrupted([&] { return ::read(descriptor, buffer + total, static_cast<size_t>(count - total)); });
      if (moved < 0) {
        NoteSystemError();
        return total > 0 ? total : -1;
      }
      if (moved == 0) break;
      total += moved;
    }
    return total;
  }

  long Write(const char* bytes, long count) override {
    long total = 0;
    while (total < count) {
      const ssize_t moved =
          RetryInterrupted([&] { return ::write(descriptor, bytes + total, static_cast<size_t>(count - total)); });
      if (moved <= 0) {
        if (moved < 0) NoteSystemError();
        return total > 0 ? total : -1;
      }
      total += moved;
    }
    return total;
  }

  long ReadAt(std::int64_t offset, char* buffer, long count) override {
    long total = 0;
    while (total < count) {
      const ssize_t moved = RetryInterrupted([&] {
        return ::pread(descriptor, buffer + total, static_cast<size_t>(count - total),
                       static_cast<off_t>(offset + total));
      });
      if (moved < 0) {
        NoteSystemError();
        return total > 0 ? total : -1;
      }
      if (moved == 0) break;
      total += moved;
    }
    return total;
  }

  long WriteAt(std::int64_t offset, const char* bytes, long count) override {
    long total = 0;
    while (total < count) {
      const ssize_t moved = RetryInterrupted([&] {
        return ::pwrite(descriptor, bytes + total, static_cast<size_t>(count - total),
                        static_cast<off_t>(offset + total));
      });
      if (moved <= 0) {
        if (moved < 0) NoteSystemError();
        return total > 0 ? total : -1;
      }
      total += moved;
    }
    return total;
  }

  std::int64_t Seek(std::int64_t offset, SeekFrom from) override {
    const int whence = from == SeekFrom::kStart ? SEEK_SET : from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(descriptor, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
  }

  bool Truncate(std::int64_t length) override {
    return Noted(RetryInterrupted([&] { return ::ftruncate(descriptor, static_cast<off_t>(length)); }) == 0);
  }

  bool StartWriteback(std::int64_t offset, std::int64_t length) override {
    return ::sync_file_range(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length),
                             SYNC_FILE_RANGE_WRITE) == 0;
  }

  bool StartSync() override {
    if (descriptor < 0) return false;
    {
      std::lock_guard<std::mutex> lock(syncMutex);
      syncAsked = true;
      if (!syncThread.joinable()) {
        try {
          syncThread = std::thread(&PosixFile::RunStartedSyncs, this);
        } catch (const std::system_error&) {
          syncAsked = false;
          return false;
        }
      }
    }
    syncWanted.notify_one();
    return true;
  }

  bool Sync() override {
    JoinStartedSync();
    // The kernel reports a failed writeback to one sync only: when the started one took it, this
    // one would succeed, so its failure is handed on here.
    const bool startedSyncsHeld = !startedSyncFailed;
    startedSyncFailed = false;
    const bool synced = SyncDescriptor(descriptor);
    if (!startedSyncsHeld) NoteFailureReason(startedSyncReason);
    return synced && startedSyncsHeld;
  }

  bool Close() override {
    JoinStartedSync();
    if (descriptor < 0) return false;
    const int result = ::close(descriptor);
    descriptor = -1;
    // After EINTR the descriptor is gone on Linux; only a real error counts.
    return result == 0 || errno == EINTR || Noted(false);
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
      if (errno != EACCES && errno != EAGAIN && errno != EINTR) return Noted(false);
      if (std::chrono::steady_clock::now() >= deadline) {
        errno = EAGAIN;  // another program holds the lock still
        return Noted(false);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  // The thread of the started syncs: one after another while StartSync asks for them, each one
  // covering what was written before it began.
  void RunStartedSyncs() {
    std::unique_lock<std::mutex> lock(syncMutex);
    for (;;) {
      syncWanted.wait(lock, [this] { return syncAsked || syncEnding; });
      if (!syncAsked) return;
      syncAsked = false;
      lock.unlock();
      const bool synced = DataSyncDescriptor(descriptor);
      lock.lock();
      if (!synced) {
        startedSyncFailed = true;
        startedSyncReason = LastFailureReason();  // this thread's; Sync notes it on the caller's
      }
    }
  }

  // Waits for the started syncs asked for, and joins their thread. Only the thread that calls
  // StartSync, Sync and Close does this.
  void JoinStartedSync() {
    if (!syncThread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(syncMutex);
      syncEnding = true;
    }
    syncWanted.notify_one();
    syncThread.join();
    syncEnding = false;
  }

  int descriptor;
  std::thread syncThread;  // runs the started syncs, from the first StartSync to Sync or Close
  std::mutex syncMutex;    // guards the three below while syncThread runs
  std::condition_variable syncWanted;
  bool syncAsked = false;          // a started sync is due
  bool syncEnding = false;         // syncThread is to end
  bool startedSyncFailed = false;  // a started sync failed and no Sync reported it yet
  std::string startedSyncReason;   // why it failed
};

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncDirectory(const std::string& directory) {
  const int descriptor = OpenRetrying(directory.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (descriptor < 0) return false;
  const bool synced = SyncDescriptor(descriptor);
  (void)::close(descriptor);  // only read from
  return synced;
}

enum class PlaceAttempt { kPlaced, kExists, kFailed, kUnsupported };

// Writes the bytes into the file and makes them durable.
bool FillDurably(PosixFile& file, std::string_view bytes) {
  const auto count = static_cast<long>(bytes.size());
  return file.Write(bytes.data(), count) == count && file.Sync();
}

// Gives an unnamed file (O_TMPFILE) the name `path`; errno tells why not.
bool LinkUnnamed(int descriptor, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc, a program with the capability for it can still link the descriptor itself.
  const int procError = errno;
  if (::linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != EEXIST) errno = procError;
  return false;
}

// The bytes go into a file without a name in the directory of `path`, which gets its name once it
// is durable: a crash before that leaves nothing behind.
PlaceAttempt PlaceUnnamed(const std::string& path, std::string_view bytes) {
  const int descriptor = OpenRetrying(DirectoryOf(path).c_str(), O_TMPFILE | O_RDWR, 0666);
  if (descriptor < 0) {
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? PlaceAttempt::kUnsupported
                                                                     : PlaceAttempt::kFailed;
  }
  PosixFile file(descriptor);
  if (!FillDurably(file, bytes)) return PlaceAttempt::kFailed;
  if (LinkUnnamed(descriptor, path)) return PlaceAttempt::kPlaced;
  if (errno == EEXIST) return PlaceAttempt::kExists;
  if (errno == ENOENT || errno == EPERM) return PlaceAttempt::kUnsupported;
  NoteSystemError();
  return PlaceAttempt::kFailed;
}

// The same through a temporary name beside the path, where the file system has no unnamed files.
// A crash between its creation and its removal leaves that temporary file behind.
PlaceAttempt PlaceNamed(const std::string& path, std::string_view bytes) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".new";
    const int descriptor = OpenRetrying(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0 && errno == EEXIST) continue;  // left by a crashed program of the same number
    if (descriptor < 0) return PlaceAttempt::kFailed;
    PosixFile file(descriptor);
    PlaceAttempt result = PlaceAttempt::kFailed;
    if (FillDurably(file, bytes)) {
      if (::link(temporary.c_str(), path.c_str()) == 0) {
        result = PlaceAttempt::kPlaced;
      } else if (errno == EEXIST) {
        result = PlaceAttempt::kExists;
      } else {
        NoteSystemError();
      }
    }
    (void)::unlink(temporary.c_str());  // the file lives on under its new name, or not at all
    return result;
  }
  return PlaceAttempt::kFailed;
}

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
  const int descriptor = OpenRetrying(path.c_str(), OpenFlags(mode), 0666);
  if (descriptor < 0) return nullptr;
  struct stat info;
  const bool statted = ::fstat(descriptor, &info) == 0;
  if (!statted || S_ISDIR(info.st_mode)) {
    if (statted) errno = EISDIR;
    NoteSystemError();
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<PosixFile>(descriptor);
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

PathKind PosixFileSystem::Kind(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return PathKind::kMissing;
  if (S_ISREG(info.st_mode)) return PathKind::kRegularFile;
  return S_ISDIR(info.st_mode) ? PathKind::kDirectory : PathKind::kOther;
}

std::string PosixFileSystem::ResolvePath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string result(resolved);
  ::free(resolved);
  return result;
}

PlaceResult PosixFileSystem::PlaceNewFile(const std::string& path, std::string_view bytes) {
  PlaceAttempt attempt = PlaceUnnamed(path, bytes);
  if (attempt == PlaceAttempt::kUnsupported) attempt = PlaceNamed(path, bytes);
  if (attempt == PlaceAttempt::kExists) return PlaceResult::kExists;
  if (attempt != PlaceAttempt::kPlaced) return PlaceResult::kFailed;
  // The name is durable only once its directory is.
  return SyncDirectory(DirectoryOf(path)) ? PlaceResult::kPlaced : PlaceResult::kFailed;
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  // A plain rename would replace an existing file; this never does.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return Noted(false);
  // A file system without that flag: a hard link fails just as well when the name exists.
  if (::link(from.c_str(), to.c_str()) != 0) return Noted(false);
  if (::unlink(from.c_str()) == 0) return true;
  NoteSystemError();
  (void)::unlink(to.c_str());  // put things back as they were; the old name still holds the file
  return false;
}

bool PosixFileSystem::Remove(const std::string& path) { return Noted(::unlink(path.c_str()) == 0); }

}  // namespace platform
