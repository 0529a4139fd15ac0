/*
 * Stateless rules over paths and numbers. OpenArchiveFile checks the kind of a path before opening
 * it, and StatusOf turns its finding into an ArchiveStatus. BlocksCovering supplies the bound in
 * IsMemoFileHeader, which judges a whole memo file; IsMemoInUse judges one block of it.
 */
#include "msgdb/archive_files.h"

#include "msgdb/dbf_format.h"

namespace msgdb {

std::string MemoPathFor(platform::FileSystem& files, const std::string& tablePath) {
  std::string memo = files.ResolvePath(tablePath);
  if (memo.empty()) memo = tablePath;
  if (!memo.empty()) memo.back() = 'T';
  return memo;
}

OpenedFile OpenArchiveFile(platform::FileSystem& files, const std::string& path, platform::OpenMode mode,
                           std::unique_ptr<platform::File>& file) {
  // Dropped before the checks, so an early return cannot leave the caller holding a previous file.
  file.reset();
  switch (files.Kind(path)) {
    case platform::PathKind::kMissing:
      return OpenedFile::kMissing;
    case platform::PathKind::kRegularFile:
      break;
    case platform::PathKind::kDirectory:
    case platform::PathKind::kOther:
      return OpenedFile::kNotAFile;
  }
  file = files.Open(path, mode);
  return file ? OpenedFile::kOpened : OpenedFile::kCannotOpen;
}

ArchiveStatus StatusOf(OpenedFile opened) {
  switch (opened) {
    case OpenedFile::kOpened:
      return ArchiveStatus::kOk;
    case OpenedFile::kNotAFile:
      return ArchiveStatus::kForeign;
    case OpenedFile::kMissing:
    case OpenedFile::kCannotOpen:
      break;
  }
  return ArchiveStatus::kCannotOpen;
}

std::uint32_t BlocksCovering(std::int64_t size) {
  // Adding 511 first rounds up: 1030 gives 1541 / 512 = 3, while 1024 gives 1535 / 512 = 2.
  return static_cast<std::uint32_t>((size + kMemoBlockBytes - 1) / kMemoBlockBytes);
}

bool IsMemoFileHeader(std::int64_t size, std::uint32_t nextFreeBlock) {
  // Ours points at most one block past the end.
  return size >= kMemoBlockBytes && nextFreeBlock <= static_cast<std::int64_t>(BlocksCovering(size)) + 1;
}

bool IsMemoInUse(std::uint32_t block, std::uint32_t nextFreeBlock, std::int64_t size) {
  // Widened before multiplying, since block numbers from 8388608 up times 512 overflow 32 bits.
  return block != 0 && block < nextFreeBlock && static_cast<std::int64_t>(block) * kMemoBlockBytes < size;
}

}  // namespace msgdb
