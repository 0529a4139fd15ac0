#ifndef PLATFORM_FILE_SYSTEM_H_
#define PLATFORM_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class SeekFrom { kStart, kCurrent, kEnd };

// How FileSystem::Open opens a path. Every mode reads and writes raw bytes.
enum class OpenMode {
  kRead,          // an existing file, for reading only
  kReadWrite,     // an existing file, for reading and writing, not cut
  kCreate,        // created for reading and writing; an existing file is cut to zero
  kCreateNew,     // created for reading and writing; fails when the path exists
  kOpenOrCreate,  // for reading and writing, created when missing, never cut
};

// One open file; counts are what really moved, and the caller judges a short count.
struct File {
  virtual ~File() = default;
  virtual long Read(char* buffer, long count) = 0;        // bytes read, 0 at the end, -1 on error
  virtual long Write(const char* bytes, long count) = 0;  // bytes written, -1 on error
  // Writes at `offset` and leaves the position where it was; bytes written, -1 on error.
  virtual long WriteAt(std::int64_t offset, const char* bytes, long count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, SeekFrom from) = 0;  // new position, -1 on error
  virtual bool Sync() = 0;                                            // contents durable on disk
  virtual bool Close() = 0;  // false when the platform reports a failure; the file is closed either way
  // Takes an exclusive advisory lock on the whole file, waiting at most waitMs for another holder to
  // let go. The lock lasts until Close. False when it could not be had in time.
  virtual bool LockExclusive(int waitMs) = 0;
};

// The file services both programs use. Paths are used exactly as given.
struct FileSystem {
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;  // null on failure
  virtual bool Exists(const std::string& path) = 0;  // path names an existing regular file
  // Moves a file to a new name; fails, changing nothing, when the new name already exists.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
};

}  // namespace platform

#endif  // PLATFORM_FILE_SYSTEM_H_
