#ifndef PLATFORM_MEMORY_FILE_SYSTEM_H_
#define PLATFORM_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace platform {

// Files held in memory, for tests: contents can be set and inspected, and any step can be told to
// fail. Open files share their node with the file system, so Contents shows every write at once.
class MemoryFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  bool Exists(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;

  void SetContents(const std::string& path, const std::string& bytes);
  std::string Contents(const std::string& path) const;  // empty when the file does not exist

  // Every open of the path fails, as for a file nobody may read.
  void FailOpen(const std::string& path) { failOpen.insert(path); }
  // Opens that would create the path fail, as in a directory without write permission.
  void FailCreate(const std::string& path) { failCreate.insert(path); }
  // After `bytes` more bytes reached the file, a write moves only what is left and later writes
  // fail, as on a full disk.
  void FailWritesAfter(const std::string& path, long bytes) { writeBudget[path] = bytes; }
  // The disk has room for only `bytes` more of the file: writes that would grow it further move what
  // fits and then fail, while bytes written over the file's own stay possible.
  void LimitGrowth(const std::string& path, long bytes) { growthBudget[path] = bytes; }
  void FailClose(const std::string& path) { failClose.insert(path); }
  void FailSync(const std::string& path) { failSync.insert(path); }
  void FailRename(const std::string& from) { failRename.insert(from); }
  void FailRemove(const std::string& path) { failRemove.insert(path); }
  // Another program holds the lock of the path: LockExclusive on it fails.
  void HoldLockElsewhere(const std::string& path) { lockedElsewhere.insert(path); }
  void Truncate(const std::string& path, std::size_t length);

  int SyncCount(const std::string& path) const;  // successful syncs since the file was made
  int OpenCount(const std::string& path) const;  // files of the path that are open now

 private:
  friend class MemoryFile;
  struct Node {
    std::string bytes;
    int syncs = 0;
    int openFiles = 0;
  };

  std::map<std::string, std::shared_ptr<Node>> files;
  std::set<std::string> failOpen, failCreate, failClose, failSync, failRename, failRemove, lockedElsewhere;
  std::map<std::string, long> writeBudget;
  std::map<std::string, long> growthBudget;
};

}  // namespace platform

#endif  // PLATFORM_MEMORY_FILE_SYSTEM_H_
