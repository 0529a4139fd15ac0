#ifndef TESTING_MEMORY_FILE_SYSTEM_H_
#define TESTING_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// Files held in memory, for tests: contents can be set and inspected, and any step can be told to
// fail. Open files share their node with the file system, so Contents shows every write at once.
//
// It also knows what a power cut would leave: each file keeps what its last Sync made durable, and
// of the writes and cuts since, those that a test lets survive. A file that was created by Open has
// a name that is durable only once it was synced (the real disk wants its directory synced too,
// which the programs never rely on); names given by PlaceNewFile, SetContents, Rename and Remove
// are durable at once.
class MemoryFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  bool Exists(const std::string& path) override;
  PathKind Kind(const std::string& path) override;
  std::string ResolvePath(const std::string& path) override;
  PlaceResult PlaceNewFile(const std::string& path, std::string_view bytes) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;

  void SetContents(const std::string& path, const std::string& bytes);  // a durable file
  std::string Contents(const std::string& path) const;                  // empty when the file does not exist
  // `link` names the same file as `target` from now on, as a symbolic link does.
  void AddSymbolicLink(const std::string& link, const std::string& target) { links[link] = target; }
  // The path is a directory: it cannot be opened or created as a file.
  void AddDirectory(const std::string& path) { directories.insert(path); }

  // Every open of the path fails, as for a file nobody may read.
  void FailOpen(const std::string& path) { failOpen.insert(path); }
  // Opens that would create the path fail, as in a directory without write permission; so does
  // placing a new file there.
  void FailCreate(const std::string& path) { failCreate.insert(path); }
  // Placing a new file at the path names it, but its directory cannot be made durable: the placing
  // fails with the name there, and a power cut takes the name away.
  void FailNamingDurably(const std::string& path) { failNaming.insert(path); }
  // After `bytes` more bytes reached the file, a write moves only what is left and later writes
  // fail, as on a full disk.
  void FailWritesAfter(const std::string& path, long bytes) { writeBudget[path] = bytes; }
  // The disk has room for only `bytes` more of the file: writes that would grow it further move what
  // fits and then fail, while bytes written over the file's own stay possible.
  void LimitGrowth(const std::string& path, long bytes) { growthBudget[path] = bytes; }
  // After `bytes` more bytes were read from the file, reads fail, as on a bad disk.
  void FailReadsAfter(const std::string& path, long bytes) { readBudget[path] = bytes; }
  void FailClose(const std::string& path) { failClose.insert(path); }
  void FailSync(const std::string& path) { failSync.insert(path); }
  void FailTruncate(const std::string& path) { failTruncate.insert(path); }
  void FailRename(const std::string& from) { failRename.insert(from); }
  void FailRemove(const std::string& path) { failRemove.insert(path); }
  // Another program holds the lock of the path: LockExclusive on it fails.
  void HoldLockElsewhere(const std::string& path) { lockedElsewhere.insert(path); }
  void Truncate(const std::string& path, std::size_t length);

  int SyncCount(const std::string& path) const;  // successful syncs since the file was made
  // Its files take the speed hints (platform/writeback_hints.h) and count them: the bytes of the file
  // that StartWriteback was asked to write back, in all, and the StartSync calls that were taken.
  std::int64_t WritebackBytes(const std::string& path) const;
  int SyncsStarted(const std::string& path) const;
  int OpenCount(const std::string& path) const;  // files of the path that are open now

  // Operations that change what is on disk (writes, cuts, syncs, placing, creating, renaming and
  // removing files), counted from the start.
  int DiskOperations() const { return diskOperations; }
  // From the operation numbered `operation` (counted from 0) on, the power is off: that operation
  // and every later one that would change the disk fails and changes nothing.
  void CutPowerAt(int operation) { powerCutAt = operation; }
  bool PowerIsOff() const { return powerCutAt >= 0 && diskOperations >= powerCutAt; }
  // What the disk holds after the power came back: each file as its last sync left it, with those
  // of the writes and cuts made after that sync for which keep(n) is true (n numbers them file by
  // file in the order of the paths, each file's in the order they were made). Names that were not
  // durable are gone. The power is on again, and files still open from before reach nothing.
  void RestorePower(const std::function<bool(int)>& keep);
  // From now on the writes reach the disk in pieces, cut where the file's offsets are multiples of
  // `pieceBytes` (4096 for a disk's pages): a power cut keeps or loses each piece on its own, and
  // RestorePower numbers the pieces. 0 keeps every write whole again.
  void TearWritesInto(std::int64_t pieceBytes) { tearBytes = pieceBytes; }

 private:
  friend class MemoryFile;
  struct Change {  // a write (bytes at offset) or a cut (to offset, no bytes) since the last sync
    std::int64_t offset;
    std::string bytes;
    bool isCut;
  };
  struct Node {
    std::string bytes;    // what readers see now
    std::string durable;  // what the last sync made durable
    std::vector<Change> changes;
    bool nameIsDurable = true;
    bool isGone = false;  // cut off by a power cut while open
    int syncs = 0;
    int openFiles = 0;
    std::int64_t writebackBytes = 0;
    int syncsStarted = 0;
  };

  std::string Follow(const std::string& path) const;
  // Counts one operation that changes the disk; false when the power is off for it.
  bool TakeDiskOperation();

  std::map<std::string, std::shared_ptr<Node>> files;
  std::map<std::string, std::string> links;
  std::set<std::string> directories;
  std::set<std::string> failOpen, failCreate, failNaming, failClose, failSync, failTruncate, failRename, failRemove,
      lockedElsewhere;
  std::map<std::string, long> readBudget;
  std::map<std::string, long> writeBudget;
  std::map<std::string, long> growthBudget;
  int diskOperations = 0;
  int powerCutAt = -1;
  std::int64_t tearBytes = 0;
};

}  // namespace platform

#endif  // TESTING_MEMORY_FILE_SYSTEM_H_
