/*
 * Keeps files in memory as a map from path to a shared Node, which holds the bytes and the counts
 * of syncs and open handles. Open hands out MemoryFile objects that share the Node but have their
 * own position, so a write through one handle is seen by the others. Sets and budgets keyed by
 * path make chosen operations fail or fall short.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace platform {

class MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem& owner, std::string filePath, std::shared_ptr<MemoryFileSystem::Node> fileNode,
             bool writable)
      : fileSystem(owner), path(std::move(filePath)), node(std::move(fileNode)), isWritable(writable) {
    ++this->node->openFiles;
  }
  ~MemoryFile() override {
    if (isOpen) --node->openFiles;
  }

  long Read(char* buffer, long count) override {
    if (!isOpen || count < 0) return -1;
    const auto size = static_cast<std::int64_t>(node->bytes.size());
    // The position can lie past the end, after a Seek there or after the file was cut through
    // another handle.
    if (position >= size) return 0;
    const long moved = static_cast<long>(std::min<std::int64_t>(count, size - position));
    std::memcpy(buffer, node->bytes.data() + position, static_cast<std::size_t>(moved));
    position += moved;
    return moved;
  }

  long WriteAt(std::int64_t offset, const char* bytes, long count) override {
    // Write works at the current position, so it is moved for the call and put back even when the
    // write fails.
    const std::int64_t kept = position;
    position = offset;
    const long written = offset < 0 ? -1 : Write(bytes, count);
    position = kept;
    return written;
  }

  long Write(const char* bytes, long count) override {
    if (!isOpen || !isWritable || count < 0) return -1;
    long allowed = count;
    auto budget = fileSystem.writeBudget.find(path);
    if (budget != fileSystem.writeBudget.end()) {
      if (budget->second <= 0) return -1;
      // With a budget of 3, a write of 5 moves 3 bytes and the next one returns -1.
      allowed = std::min(count, budget->second);
      budget->second -= allowed;
    }
    auto growth = fileSystem.growthBudget.find(path);
    if (growth != fileSystem.growthBudget.end()) {
      // Overwriting existing bytes is free; only bytes past the end use up the growth budget. In a
      // file of 10 bytes at position 8, a write of 5 with a growth budget of 1 has 2 bytes inside
      // and room for 3, so 3 are written and the budget drops to 0.
      const long inside = static_cast<long>(std::max<std::int64_t>(
          0, std::min<std::int64_t>(allowed, static_cast<std::int64_t>(node->bytes.size()) - position)));
      const long room = inside + std::max(0L, growth->second);
      if (room == 0) return -1;
      allowed = std::min(allowed, room);
      growth->second -= allowed - inside;
    }
    const auto end = static_cast<std::size_t>(position + allowed);
    // A gap left by seeking past the end fills with zero bytes: writing 2 bytes at position 6 of a
    // 4-byte file makes it 8 long, with bytes 4 and 5 zero.
    if (node->bytes.size() < end) node->bytes.resize(end, '\0');
    std::memcpy(&node->bytes[static_cast<std::size_t>(position)], bytes, static_cast<std::size_t>(allowed));
    position += allowed;
    return allowed;
  }

  std::int64_t Seek(std::int64_t offset, SeekFrom from) override {
    if (!isOpen) return -1;
    const std::int64_t base = from == SeekFrom::kStart     ? 0
                              : from == SeekFrom::kCurrent ? position
                                                           : static_cast<std::int64_t>(node->bytes.size());
    // A refused seek leaves the position as it was; a target past the end is accepted.
    if (base + offset < 0) return -1;
    position = base + offset;
    return position;
  }

  bool Sync() override {
    if (!isOpen || fileSystem.failSync.count(path)) return false;
    ++node->syncs;
    return true;
  }

  bool Close() override {
    if (!isOpen) return false;
    isOpen = false;
    --node->openFiles;
    // The handle is closed and uncounted before the listed failure is reported, as File::Close
    // promises.
    return fileSystem.failClose.count(path) == 0;
  }

  // Answers at once instead of waiting; a path in lockedElsewhere stands for a lock that is not
  // released in time.
  bool LockExclusive(int /*waitMs*/) override { return isOpen && fileSystem.lockedElsewhere.count(path) == 0; }

 private:
  // Held by reference, so the file system must outlive its open files.
  MemoryFileSystem& fileSystem;
  // The name given to Open; Rename does not change it, so budgets and failures are still looked up
  // under the old name.
  std::string path;
  std::shared_ptr<MemoryFileSystem::Node> node;
  bool isWritable;
  bool isOpen = true;
  std::int64_t position = 0;
};

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& path, OpenMode mode) {
  if (failOpen.count(path)) return nullptr;
  auto found = files.find(path);
  const bool exists = found != files.end();
  switch (mode) {
    case OpenMode::kRead:
    case OpenMode::kReadWrite:
      if (!exists) return nullptr;
      break;
    case OpenMode::kCreateNew:
      if (exists) return nullptr;
      [[fallthrough]];
    case OpenMode::kCreate:
      // Applies to an existing file too, which then keeps its bytes.
      if (failCreate.count(path)) return nullptr;
      if (!exists) {
        found = files.emplace(path, std::make_shared<Node>()).first;
      } else {
        found->second->bytes.clear();
      }
      break;
    case OpenMode::kOpenOrCreate:
      if (exists) break;
      // Reached only for a missing file, so failCreate does not stop an existing one from opening
      // here.
      if (failCreate.count(path)) return nullptr;
      found = files.emplace(path, std::make_shared<Node>()).first;
      break;
  }
  return std::make_unique<MemoryFile>(*this, path, found->second, mode != OpenMode::kRead);
}

bool MemoryFileSystem::Exists(const std::string& path) { return files.count(path) != 0; }

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  if (failRename.count(from) || files.count(to) || !files.count(from)) return false;
  // Moves the map entry without touching the Node, so open handles go on working on the same
  // bytes.
  auto node = files.extract(from);
  node.key() = to;
  files.insert(std::move(node));
  return true;
}

bool MemoryFileSystem::Remove(const std::string& path) {
  if (failRemove.count(path)) return false;
  // Open handles share ownership of the Node and can still read and write it after the name is
  // gone.
  return files.erase(path) != 0;
}

void MemoryFileSystem::SetContents(const std::string& path, const std::string& bytes) {
  // An existing Node is kept and only its bytes are replaced, so open handles see the new contents
  // and the counts stay.
  auto& node = files[path];
  if (!node) node = std::make_shared<Node>();
  node->bytes = bytes;
}

std::string MemoryFileSystem::Contents(const std::string& path) const {
  auto found = files.find(path);
  return found == files.end() ? std::string() : found->second->bytes;
}

void MemoryFileSystem::Truncate(const std::string& path, std::size_t length) {
  auto found = files.find(path);
  // Only ever shortens; a length at or beyond the size changes nothing.
  if (found != files.end() && found->second->bytes.size() > length) found->second->bytes.resize(length);
}

int MemoryFileSystem::SyncCount(const std::string& path) const {
  auto found = files.find(path);
  return found == files.end() ? 0 : found->second->syncs;
}

int MemoryFileSystem::OpenCount(const std::string& path) const {
  auto found = files.find(path);
  return found == files.end() ? 0 : found->second->openFiles;
}

}  // namespace platform
