/*
 * Keeps files in memory and plays out disk faults and power cuts for tests. Each path leads to a
 * shared node with two images, what readers see and what is durable, plus a log of the changes in
 * between. An open file writes into the first image and the log, a sync copies that image to the
 * durable one and clears the log, and RestorePower rebuilds the surviving files from the durable
 * image and the logged changes that the test keeps. File operations that alter the disk ask
 * TakeDiskOperation, whose running count decides where the power fails.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/failure_reason.h"
#include "platform/writeback_hints.h"

namespace platform {
namespace {

// Why the twin's operations fail, in the words the system uses for the same failures.
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kPermissionDenied = "Permission denied";
constexpr const char* kIsDirectory = "Is a directory";
constexpr const char* kInputOutput = "Input/output error";  // a bad disk, or one whose power is off
constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kFileExists = "File exists";
constexpr const char* kLocked = "Resource temporarily unavailable";
constexpr const char* kNotOpen = "Bad file descriptor";

// Notes the reason, with the kind the system gives it, and gives the failing result.
template <typename Result>
Result Failing(const char* reason, Result result) {
  // Compares addresses, not text, so callers must pass the constants above; a literal with the
  // same words could end up as kOther.
  const FailureKind kind = reason == kNoSuchFile         ? FailureKind::kMissing
                           : reason == kPermissionDenied ? FailureKind::kNotPermitted
                                                         : FailureKind::kOther;
  NoteFailureReason(reason, kind);
  return result;
}

}  // namespace

// An open file: a position of its own over a node shared with the file system and with other open
// files of the same path. The node stays alive through this share even after its path is removed.
class MemoryFile : public File, public WritebackHints {
 public:
  MemoryFile(MemoryFileSystem& owner, std::string filePath, std::shared_ptr<MemoryFileSystem::Node> fileNode,
             bool writable)
      : fileSystem(owner), path(std::move(filePath)), node(std::move(fileNode)), isWritable(writable) {
    ++this->node->openFiles;
  }
  ~MemoryFile() override {
    // Close has already taken this file off the count if it was called.
    if (isOpen) --node->openFiles;
  }

  long Read(char* buffer, long count) override {
    const long moved = ReadAt(position, buffer, count);
    if (moved > 0) position += moved;
    return moved;
  }

  long ReadAt(std::int64_t offset, char* buffer, long count) override {
    if (!isOpen || count < 0 || offset < 0) return Failing(kNotOpen, -1L);
    const auto size = static_cast<std::int64_t>(node->bytes.size());
    // The end of the file comes before the budget, so a read there gives 0 even when the budget is
    // spent.
    if (offset >= size) return 0;
    long moved = static_cast<long>(std::min<std::int64_t>(count, size - offset));
    auto budget = fileSystem.readBudget.find(path);
    if (budget != fileSystem.readBudget.end()) {
      if (budget->second <= 0) return Failing(kInputOutput, -1L);
      // With a budget of 5, a read of 8 bytes from a longer file moves 5, and the next one fails.
      moved = std::min(moved, budget->second);
      budget->second -= moved;
    }
    std::memcpy(buffer, node->bytes.data() + offset, static_cast<std::size_t>(moved));
    return moved;
  }

  long WriteAt(std::int64_t offset, const char* bytes, long count) override {
    // Write works at the current position, so the position is lent to it and put back afterwards;
    // budgets, tearing and the log thus apply here too.
    const std::int64_t kept = position;
    position = offset;
    const long written = offset < 0 ? -1 : Write(bytes, count);
    position = kept;
    return written;
  }

  long Write(const char* bytes, long count) override {
    if (!isOpen || !isWritable || count < 0 || node->isGone) return Failing(kNotOpen, -1L);
    // Taken before the budgets are looked at, so a write refused for lack of space still uses up
    // an operation number.
    if (!fileSystem.TakeDiskOperation()) return Failing(kInputOutput, -1L);
    long allowed = count;
    auto budget = fileSystem.writeBudget.find(path);
    if (budget != fileSystem.writeBudget.end()) {
      if (budget->second <= 0) return Failing(kNoSpace, -1L);
      allowed = std::min(count, budget->second);
      budget->second -= allowed;
    }
    auto growth = fileSystem.growthBudget.find(path);
    if (growth != fileSystem.growthBudget.end()) {
      // The part of the write that lies over existing bytes is free; only the rest is charged as
      // growth. With 10 bytes in the file, position 8, 6 bytes to write and room for 3, inside is
      // 2, room is 5, 5 bytes are written and the growth budget drops by 3 to 0.
      const long inside = static_cast<long>(std::max<std::int64_t>(
          0, std::min<std::int64_t>(allowed, static_cast<std::int64_t>(node->bytes.size()) - position)));
      const long room = inside + std::max(0L, growth->second);
      if (room == 0) return Failing(kNoSpace, -1L);
      allowed = std::min(allowed, room);
      growth->second -= allowed - inside;
    }
    const auto end = static_cast<std::size_t>(position + allowed);
    // Only ever grows the file; a gap left by seeking past the end is filled with zeros.
    if (node->bytes.size() < end) node->bytes.resize(end, '\0');
    std::memcpy(&node->bytes[static_cast<std::size_t>(position)], bytes, static_cast<std::size_t>(allowed));
    // A disk that writes a page at a time may keep any of a write's pages and lose the others.
    const std::int64_t tear = fileSystem.tearBytes;
    std::int64_t from = position;
    // Each piece ends at the next multiple of tear or at the end of the write. With 4096, a write
    // of 5000 bytes at 4000 is logged as 4000 to 4096, 4096 to 8192 and 8192 to 9000. The test
    // comes last so that an empty write also logs one change, which RestorePower numbers like the
    // others.
    do {
      const std::int64_t to = tear > 0 ? std::min(position + allowed, (from / tear + 1) * tear) : position + allowed;
      node->changes.push_back(
          {from, std::string(bytes + (from - position), static_cast<std::size_t>(to - from)), false});
      from = to;
    } while (from < position + allowed);
    position += allowed;
    return allowed;
  }

  std::int64_t Seek(std::int64_t offset, SeekFrom from) override {
    if (!isOpen) return -1;
    const std::int64_t base = from == SeekFrom::kStart     ? 0
                              : from == SeekFrom::kCurrent ? position
                                                           : static_cast<std::int64_t>(node->bytes.size());
    // A refused seek leaves the position where it was; a position past the end is allowed.
    if (base + offset < 0) return -1;
    position = base + offset;
    return position;
  }

  bool Truncate(std::int64_t length) override {
    if (!isOpen || !isWritable || length < 0 || node->isGone) return Failing(kNotOpen, false);
    // A failure the test asked for returns before TakeDiskOperation, so it uses up no operation
    // number. Sync keeps the same order.
    if (fileSystem.failTruncate.count(path)) return Failing(kInputOutput, false);
    if (!fileSystem.TakeDiskOperation()) return Failing(kInputOutput, false);
    node->bytes.resize(static_cast<std::size_t>(length), '\0');
    // The length doubles as the offset of the logged cut, and a replay resizes to it, whether that
    // shortens or lengthens the file. The position does not move.
    node->changes.push_back({length, std::string(), true});
    return true;
  }

  bool StartWriteback(std::int64_t /*offset*/, std::int64_t length) override {
    // A disk in memory has nothing to write back; it only counts what it was asked.
    if (!isOpen || length < 0) return false;
    node->writebackBytes += length;
    return true;
  }

  bool StartSync() override {
    // It makes nothing durable that the next Sync does not: the twin only counts it.
    if (!isOpen || !isWritable) return false;
    ++node->syncsStarted;
    return true;
  }

  bool Sync() override {
    if (!isOpen || node->isGone) return Failing(kNotOpen, false);
    if (fileSystem.failSync.count(path)) return Failing(kInputOutput, false);
    if (!fileSystem.TakeDiskOperation()) return Failing(kInputOutput, false);
    // Takes the whole node, so writes made through other open files of the same path become
    // durable as well.
    node->durable = node->bytes;
    // These changes are now part of the durable image; left in the log, they would be numbered and
    // replayed again after a power cut.
    node->changes.clear();
    // Without a directory to sync, the twin takes the synced file's name as durable with it.
    node->nameIsDurable = true;
    ++node->syncs;
    return true;
  }

  bool Close() override {
    if (!isOpen) return Failing(kNotOpen, false);
    // Closed even when the call goes on to report failure, so a second Close fails as not open and
    // the destructor does not count down twice.
    isOpen = false;
    --node->openFiles;
    return fileSystem.failClose.count(path) == 0 || Failing(kInputOutput, false);
  }

  bool LockExclusive(int /*waitMs*/) override {
    if (!isOpen) return Failing(kNotOpen, false);
    // The wait is ignored and no lock is recorded, so two files opened here on one path can both
    // succeed.
    return fileSystem.lockedElsewhere.count(path) == 0 || Failing(kLocked, false);
  }

 private:
  MemoryFileSystem& fileSystem;
  // The name after links were followed, fixed at opening. Budgets and failures are looked up by
  // it, so settings made for a link's own name do not apply here, and a later Rename does not
  // change it.
  std::string path;
  std::shared_ptr<MemoryFileSystem::Node> node;
  bool isWritable;
  bool isOpen = true;
  std::int64_t position = 0;
};

bool MemoryFileSystem::TakeDiskOperation() {
  // Asked before counting: with CutPowerAt(2), operations 0 and 1 pass and the third fails. Failed
  // operations count too, so the power stays off until RestorePower.
  const bool powered = !PowerIsOff();
  ++diskOperations;
  return powered;
}

std::string MemoryFileSystem::Follow(const std::string& path) const {
  std::string resolved = path;
  // The bound ends a circle of links; the name reached after eight steps is then used as it is.
  // Only whole paths are looked up, not the directories within them.
  for (int hops = 0; hops < 8; ++hops) {
    auto link = links.find(resolved);
    if (link == links.end()) break;
    resolved = link->second;
  }
  return resolved;
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& name, OpenMode mode) {
  const std::string path = Follow(name);
  if (failOpen.count(name) || failOpen.count(path)) return Failing(kPermissionDenied, nullptr);
  if (directories.count(path)) return Failing(kIsDirectory, nullptr);
  auto found = files.find(path);
  const bool exists = found != files.end();
  const bool creates = !exists && mode != OpenMode::kRead && mode != OpenMode::kReadWrite;
  // Creating a file and emptying an existing one both change the disk. This comes before the
  // failCreate checks, so a creation refused there has still used up an operation number.
  if ((creates || mode == OpenMode::kCreate) && !TakeDiskOperation()) return Failing(kInputOutput, nullptr);
  switch (mode) {
    case OpenMode::kRead:
    case OpenMode::kReadWrite:
      if (!exists) return Failing(kNoSuchFile, nullptr);
      break;
    case OpenMode::kCreateNew:
      if (exists) return Failing(kFileExists, nullptr);
      // Only a missing file gets this far, so kCreateNew never empties one.
      [[fallthrough]];
    case OpenMode::kCreate:
      if (failCreate.count(path)) return Failing(kPermissionDenied, nullptr);
      if (!exists) {
        found = files.emplace(path, std::make_shared<Node>()).first;
        found->second->nameIsDurable = false;
      } else {
        found->second->bytes.clear();
        // The durable image keeps the old contents, so a power cut before the next sync can bring
        // them back.
        found->second->changes.push_back({0, std::string(), true});
      }
      break;
    case OpenMode::kOpenOrCreate:
      if (exists) break;
      if (failCreate.count(path)) return Failing(kPermissionDenied, nullptr);
      found = files.emplace(path, std::make_shared<Node>()).first;
      found->second->nameIsDurable = false;
      break;
  }
  return std::make_unique<MemoryFile>(*this, path, found->second, mode != OpenMode::kRead);
}

// True for files only; a directory gives false here and is told apart by Kind.
bool MemoryFileSystem::Exists(const std::string& path) { return files.count(Follow(path)) != 0; }

PathKind MemoryFileSystem::Kind(const std::string& path) {
  const std::string resolved = Follow(path);
  if (directories.count(resolved)) return PathKind::kDirectory;
  return files.count(resolved) ? PathKind::kRegularFile : PathKind::kMissing;
}

std::string MemoryFileSystem::ResolvePath(const std::string& path) {
  const std::string resolved = Follow(path);
  return files.count(resolved) || directories.count(resolved) ? resolved : std::string();
}

PlaceResult MemoryFileSystem::PlaceNewFile(const std::string& name, std::string_view bytes) {
  // Links are not followed: a link of this name counts as existing even when its target does not.
  if (files.count(name) || links.count(name) || directories.count(name)) return PlaceResult::kExists;
  if (failCreate.count(name)) return Failing(kPermissionDenied, PlaceResult::kFailed);
  if (!TakeDiskOperation()) return Failing(kInputOutput, PlaceResult::kFailed);
  auto node = std::make_shared<Node>();
  // Both images are set at once and nothing is logged, so a power cut leaves either the whole file
  // or none of it.
  node->bytes = node->durable = std::string(bytes);
  const bool nameLasts = failNaming.count(name) == 0;
  node->nameIsDurable = nameLasts;
  files.emplace(name, std::move(node));
  return nameLasts ? PlaceResult::kPlaced : Failing(kInputOutput, PlaceResult::kFailed);
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  if (failRename.count(from)) return Failing(kPermissionDenied, false);
  if (files.count(to)) return Failing(kFileExists, false);
  if (!files.count(from)) return Failing(kNoSuchFile, false);
  if (!TakeDiskOperation()) return Failing(kInputOutput, false);
  // Moves the entry without touching its node, so open files keep working and unsynced changes
  // stay in the log under the new name.
  auto node = files.extract(from);
  node.key() = to;
  files.insert(std::move(node));
  return true;
}

bool MemoryFileSystem::Remove(const std::string& path) {
  if (failRemove.count(path)) return Failing(kPermissionDenied, false);
  if (!files.count(path)) return Failing(kNoSuchFile, false);
  if (!TakeDiskOperation()) return Failing(kInputOutput, false);
  // Drops only the path's share of the node; files still open on it can go on reading and writing.
  return files.erase(path) != 0;
}

void MemoryFileSystem::SetContents(const std::string& path, const std::string& bytes) {
  auto& node = files[path];
  // An existing node is reused, so files already open on the path see the new contents.
  if (!node) node = std::make_shared<Node>();
  node->bytes = node->durable = bytes;
  node->changes.clear();
  node->nameIsDurable = true;
}

std::string MemoryFileSystem::Contents(const std::string& path) const {
  auto found = files.find(Follow(path));
  return found == files.end() ? std::string() : found->second->bytes;
}

void MemoryFileSystem::Truncate(const std::string& path, std::size_t length) {
  auto found = files.find(path);
  // Shortens only; a length at or beyond the end changes nothing. The shorter contents become
  // durable without counting as a disk operation.
  if (found == files.end() || found->second->bytes.size() <= length) return;
  found->second->bytes.resize(length);
  found->second->durable = found->second->bytes;
  found->second->changes.clear();
}

void MemoryFileSystem::RestorePower(const std::function<bool(int)>& keep) {
  int changeNumber = 0;
  for (auto entry = files.begin(); entry != files.end();) {
    // A share of its own, because the erase below drops the one in the map.
    const std::shared_ptr<Node> old = entry->second;
    if (!old->nameIsDurable) {
      old->isGone = true;
      entry = files.erase(entry);
      continue;
    }
    // Files still open at the cut write into the old node; the disk gets a fresh one.
    auto restored = std::make_shared<Node>();
    restored->bytes = old->durable;
    for (const Change& change : old->changes) {
      // The number rises for lost changes as well, and runs on from file to file. Files dropped
      // above for their names use no numbers.
      if (!keep(changeNumber++)) continue;
      if (change.isCut) {
        restored->bytes.resize(static_cast<std::size_t>(change.offset), '\0');
        continue;
      }
      const auto end = static_cast<std::size_t>(change.offset) + change.bytes.size();
      // A kept write may lie beyond one that was lost. With "abc" durable, "XY" written at 3 and
      // "Z" at 5, keeping only the last gives "abc", two zero bytes and "Z".
      if (restored->bytes.size() < end) restored->bytes.resize(end, '\0');
      std::memcpy(&restored->bytes[static_cast<std::size_t>(change.offset)], change.bytes.data(), change.bytes.size());
    }
    restored->durable = restored->bytes;
    restored->syncs = old->syncs;
    // Makes Write, Truncate and Sync fail on files opened before the cut.
    old->isGone = true;
    entry->second = std::move(restored);
    ++entry;
  }
  // The operation count is not reset, so the next CutPowerAt must give a number in the same
  // running count.
  powerCutAt = -1;
}

int MemoryFileSystem::SyncCount(const std::string& path) const {
  auto found = files.find(Follow(path));
  return found == files.end() ? 0 : found->second->syncs;
}

std::int64_t MemoryFileSystem::WritebackBytes(const std::string& path) const {
  auto found = files.find(Follow(path));
  return found == files.end() ? 0 : found->second->writebackBytes;
}

int MemoryFileSystem::SyncsStarted(const std::string& path) const {
  auto found = files.find(Follow(path));
  return found == files.end() ? 0 : found->second->syncsStarted;
}

int MemoryFileSystem::OpenCount(const std::string& path) const {
  auto found = files.find(Follow(path));
  // Counts on the node now under the path, so files still open from before RestorePower are not
  // included.
  return found == files.end() ? 0 : found->second->openFiles;
}

}  // namespace platform
