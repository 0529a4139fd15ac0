#include "msgdb/memo_file.h"

#include <algorithm>

#include "msgdb/dbf_format.h"

namespace msgdb {

std::uint32_t BlocksCovering(std::int64_t size) {
  return static_cast<std::uint32_t>((size + kMemoBlockBytes - 1) / kMemoBlockBytes);
}

MemoFile::MemoFile(platform::FileSystem& files) : fileSystem(files) {}

platform::PlaceResult MemoFile::Create(const std::string& path) {
  std::string header(kMemoBlockBytes, '\0');
  PutUint32(&header[0], 1);
  return fileSystem.PlaceNewFile(path, header);
}

MemoOpenResult MemoFile::Open(const std::string& path) {
  switch (fileSystem.Kind(path)) {
    case platform::PathKind::kMissing:
      return MemoOpenResult::kMissing;
    case platform::PathKind::kRegularFile:
      break;
    case platform::PathKind::kDirectory:
    case platform::PathKind::kOther:
      return MemoOpenResult::kRefused;
  }
  file = fileSystem.Open(path, platform::OpenMode::kReadWrite);
  if (!file) return MemoOpenResult::kRefused;
  fileSize = file->Seek(0, platform::SeekFrom::kEnd);
  writeback.Reset();
  char header[kNextFreeBlockBytes] = {};
  bool usable = fileSize == 0;
  if (fileSize >= kMemoBlockBytes && file->ReadAt(0, header, kNextFreeBlockBytes) == kNextFreeBlockBytes) {
    headerNextFree = GetUint32(header);
    // Ours points at most one block past the end; a foreign file's first bytes read as any number.
    usable = headerNextFree <= static_cast<std::int64_t>(BlocksCovering(fileSize)) + 1;
  }
  if (!usable) {
    (void)file->Close();  // only read from
    file.reset();
    return MemoOpenResult::kRefused;
  }
  return MemoOpenResult::kOpened;
}

std::int64_t MemoFile::FreeSpaceStart() const {
  // An empty file gets its header block first.
  const std::int64_t fileEnd = std::max<std::int64_t>(fileSize, kMemoBlockBytes);
  return std::max<std::int64_t>(headerNextFree, BlocksCovering(fileEnd)) * kMemoBlockBytes;
}

bool MemoFile::Append(std::string_view bytes) {
  const auto count = static_cast<long>(bytes.size());
  const long written = file ? file->WriteAt(fileSize, bytes.data(), count) : -1;
  if (written <= 0) return count == 0;
  writeback.Written(*file, fileSize, written);
  fileSize += written;
  return written == count;
}

bool MemoFile::WriteNextFreeBlock() {
  char nextFree[kNextFreeBlockBytes];
  PutUint32(nextFree, BlocksCovering(fileSize));
  return file && file->WriteAt(0, nextFree, kNextFreeBlockBytes) == kNextFreeBlockBytes;
}

bool MemoFile::Sync() { return file && file->Sync(); }

bool MemoFile::Close() {
  if (!file) return true;
  const bool closed = file->Close();
  file.reset();
  return closed;
}

}  // namespace msgdb
