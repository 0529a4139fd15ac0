#ifndef PLATFORM_FILE_SYSTEM_H_
#define PLATFORM_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// What a path names, symbolic links followed.
enum class PathKind { kMissing, kRegularFile, kDirectory, kOther };

// Outcome of FileSystem::PlaceNewFile.
enum class [[nodiscard]] PlaceResult{
    kPlaced,  // the file is there whole, and durable with its name
    kExists,  // the path named something already, which was left alone
    kFailed,  // nothing was placed
};

// One open file; counts are what really moved, and the caller judges a short count.
struct File {
  virtual ~File() = default;
  virtual long Read(char* buffer, long count) = 0;        // bytes read, 0 at the end, -1 on error
  virtual long Write(const char* bytes, long count) = 0;  // bytes written, -1 on error
  // Reads and writes at `offset`, leaving the position where it was; bytes moved, -1 on error.
  virtual long ReadAt(std::int64_t offset, char* buffer, long count) = 0;
  virtual long WriteAt(std::int64_t offset, const char* bytes, long count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, SeekFrom from) = 0;  // new position, -1 on error
  // Cuts the file to `length` bytes, or lengthens it with zero bytes; the position stays.
  virtual bool Truncate(std::int64_t length) = 0;
  // Contents durable on disk; with the speed hints (writeback_hints.h), it waits for the syncs they
  // started and fails when one of them failed.
  virtual bool Sync() = 0;
  virtual bool Close() = 0;  // false when the platform reports a failure; the file is closed either way
  // Takes an exclusive advisory lock on the whole file, waiting at most waitMs for another holder to
  // let go. The lock lasts until Close. False when it could not be had in time.
  virtual bool LockExclusive(int waitMs) = 0;
};

// The file services the programs use. Paths are used exactly as given.
struct FileSystem {
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;  // null on failure
  virtual bool Exists(const std::string& path) = 0;  // path names an existing regular file
  virtual PathKind Kind(const std::string& path) = 0;
  // The path with every symbolic link in it followed, absolute; empty when it names nothing.
  virtual std::string ResolvePath(const std::string& path) = 0;
  // Makes a file holding `bytes` under the name `path` in one step: either the whole file appears
  // there, made durable together with its directory entry, or nothing does. Never replaces anything.
  virtual PlaceResult PlaceNewFile(const std::string& path, std::string_view bytes) = 0;
  // Moves a file to a new name; fails, changing nothing, when the new name already exists.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
};

}  // namespace platform

#endif  // PLATFORM_FILE_SYSTEM_H_
