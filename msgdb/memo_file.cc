/*
 * Extends a memo file whose first block starts with the number of the next free block. Open checks
 * that number and keeps it with the file's size; Append moves the size on, and WriteNextFreeBlock
 * computes the new number from it. The caller decides through Sync when data and header become
 * durable.
 */
#include "msgdb/memo_file.h"

#include <algorithm>

#include "msgdb/archive_files.h"
#include "msgdb/dbf_format.h"

namespace msgdb {

MemoFile::MemoFile(platform::FileSystem& files) : fileSystem(files) {}

platform::PlaceResult MemoFile::Create(const std::string& path) {
  std::string header(kMemoBlockBytes, '\0');
  // Block 0 is the header itself, so the first free block is 1.
  PutUint32(&header[0], 1);
  return fileSystem.PlaceNewFile(path, header);
}

MemoOpenResult MemoFile::Open(const std::string& path) {
  headerNextFree = 0;
  fileSize = 0;
  switch (OpenArchiveFile(fileSystem, path, platform::OpenMode::kReadWrite, file)) {
    case OpenedFile::kOpened:
      break;
    case OpenedFile::kMissing:
      return MemoOpenResult::kMissing;
    case OpenedFile::kNotAFile:
      return MemoOpenResult::kForeign;
    case OpenedFile::kCannotOpen:
      return MemoOpenResult::kCannotOpen;
  }
  fileSize = file->Seek(0, platform::SeekFrom::kEnd);
  MemoOpenResult result = MemoOpenResult::kOpened;
  if (fileSize < 0) {
    result = MemoOpenResult::kReadFailed;
  } else if (fileSize > 0) {
    char header[kNextFreeBlockBytes] = {};
    // A file shorter than one block is not read: its number stays 0, and IsMemoFileHeader judges
    // it by that and its size.
    if (fileSize >= kMemoBlockBytes && file->ReadAt(0, header, kNextFreeBlockBytes) != kNextFreeBlockBytes) {
      result = MemoOpenResult::kReadFailed;
    } else {
      headerNextFree = GetUint32(header);
      if (!IsMemoFileHeader(fileSize, headerNextFree)) result = MemoOpenResult::kForeign;
    }
  }
  if (result != MemoOpenResult::kOpened) {
    (void)file->Close();  // only read from
    file.reset();
  }
  return result;
}

std::int64_t MemoFile::FreeSpaceStart() const {
  // An empty file gets its header block first.
  const std::int64_t fileEnd = std::max<std::int64_t>(fileSize, kMemoBlockBytes);
  // The larger bound wins: with 6 in the header and 4 blocks covered, free space starts at block
  // 6.
  return std::max<std::int64_t>(headerNextFree, BlocksCovering(fileEnd)) * kMemoBlockBytes;
}

bool MemoFile::Append(std::string_view bytes) {
  const auto count = static_cast<long>(bytes.size());
  const long written = file ? file->WriteAt(fileSize, bytes.data(), count) : -1;
  if (written <= 0) return count == 0;
  // A short write moves the size on too, so the next Append goes behind the piece, not over it.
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
