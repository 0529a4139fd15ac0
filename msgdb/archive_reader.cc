#include "msgdb/archive_reader.h"

#include <algorithm>
#include <cstring>

#include "msgdb/archive_files.h"
#include "msgdb/dbf_format.h"
#include "msgdb/memo_pointer.h"
#include "msgdb/message_layout.h"

namespace msgdb {
namespace {

constexpr std::uint32_t kChunkRecords = 4096;
constexpr std::int64_t kWindowBytes = 256 * 1024;

ArchiveResult Failed(ArchiveStatus status, ArchiveFile file) { return {status, file}; }

// Opens a file of the archive for reading.
ArchiveResult OpenForReading(platform::FileSystem& fileSystem, const std::string& path, ArchiveFile file,
                             std::unique_ptr<platform::File>& handle) {
  const ArchiveStatus status = StatusOf(OpenArchiveFile(fileSystem, path, platform::OpenMode::kRead, handle));
  return status == ArchiveStatus::kOk ? ArchiveResult{} : Failed(status, file);
}

}  // namespace

ArchiveReader::ArchiveReader(platform::FileSystem& files) : fileSystem(files) {}

ArchiveResult ArchiveReader::Open(const std::string& path) {
  tablePath = path;
  memoPath.clear();  // found by OpenMemos
  recordCount = 0;
  chunkCount = 0;
  memos.reset();
  table.reset();
  const ArchiveResult opened = OpenForReading(fileSystem, path, ArchiveFile::kTable, table);
  if (!opened.IsOk()) return opened;
  // The header before the size: records that the count takes in are in the file before it is
  // written, so a size taken afterwards holds them.
  char header[kMessageHeaderBytes];
  const long headerRead = table->ReadAt(0, header, kMessageHeaderBytes);
  const std::int64_t size = table->Seek(0, platform::SeekFrom::kEnd);
  if (headerRead < 0 || size < 0) return Failed(ArchiveStatus::kIoError, ArchiveFile::kTable);
  if (!HasMessageLayout(std::string_view(header, static_cast<std::size_t>(headerRead)), size)) {
    return Failed(ArchiveStatus::kForeign, ArchiveFile::kTable);
  }
  headerLength = GetUint16(header + kHeaderLengthOffset);
  recordCount = GetUint32(header + kRecordCountOffset);
  return {};
}

ArchiveResult ArchiveReader::OpenMemos() {
  memoPath = MemoPathFor(fileSystem, tablePath);
  memos.reset();
  memoLimit = 0;
  memoSize = 0;
  windowLength = 0;
  if (recordCount == 0) return {};  // nothing points into it
  const ArchiveResult opened = OpenForReading(fileSystem, memoPath, ArchiveFile::kMemo, memos);
  if (!opened.IsOk()) return opened;
  char nextFree[kNextFreeBlockBytes];
  memoSize = memos->Seek(0, platform::SeekFrom::kEnd);
  if (memoSize < 0) return Failed(ArchiveStatus::kIoError, ArchiveFile::kMemo);
  if (memoSize < kMemoBlockBytes) return Failed(ArchiveStatus::kForeign, ArchiveFile::kMemo);
  if (memos->ReadAt(0, nextFree, kNextFreeBlockBytes) != kNextFreeBlockBytes) {
    return Failed(ArchiveStatus::kIoError, ArchiveFile::kMemo);
  }
  nextFreeBlock = GetUint32(nextFree);
  if (!IsMemoFileHeader(memoSize, nextFreeBlock)) return Failed(ArchiveStatus::kForeign, ArchiveFile::kMemo);
  // The counted records' memos were durable before the next free block that covers them was
  // written, and that before the count: whatever lies past it belongs to no counted record.
  memoLimit = std::min<std::int64_t>(memoSize, static_cast<std::int64_t>(nextFreeBlock) * kMemoBlockBytes);
  return {};
}

ArchiveResult ArchiveReader::ReadRecord(std::uint32_t recordNumber, const MessageRecord*& record) {
  record = nullptr;
  if (!table || recordNumber == 0 || recordNumber > recordCount) {
    return Failed(ArchiveStatus::kIoError, ArchiveFile::kTable);
  }
  if (recordNumber < chunkFirst || recordNumber - chunkFirst >= chunkCount) {
    chunkCount = 0;
    const std::uint32_t count = std::min(kChunkRecords, recordCount - recordNumber + 1);
    chunk.resize(count);
    // The records' bytes go straight into their images, as they lie in the file.
    static_assert(sizeof(MessageRecord) == kMessageRecordBytes, "an image is the record's bytes alone");
    const auto bytes = static_cast<long>(count * sizeof(MessageRecord));
    const std::int64_t offset = headerLength + static_cast<std::int64_t>(recordNumber - 1) * kMessageRecordBytes;
    if (table->ReadAt(offset, reinterpret_cast<char*>(chunk.data()), bytes) != bytes) {
      return Failed(ArchiveStatus::kIoError, ArchiveFile::kTable);
    }
    chunkFirst = recordNumber;
    chunkCount = count;
  }
  record = &chunk[recordNumber - chunkFirst];
  return {};
}

bool ArchiveReader::FillWindow(std::int64_t offset, std::int64_t limit) {
  windowLength = 0;
  window.resize(static_cast<std::size_t>(kWindowBytes));
  const auto length = static_cast<long>(std::min(kWindowBytes, limit - offset));
  if (memos->ReadAt(offset, window.data(), length) != length) return false;
  windowStart = offset;
  windowLength = length;
  return true;
}

ArchiveResult ArchiveReader::ReadMemo(const MessageRecord& record, std::string& body, bool& hasMemo) {
  body.clear();
  hasMemo = false;
  std::uint32_t block = 0;
  switch (ParseMemoPointer(record.Text(kTextField), block)) {
    case MemoPointer::kBlank:
      return {};
    case MemoPointer::kInvalid:
      return Failed(ArchiveStatus::kMemoOutside, ArchiveFile::kMemo);
    case MemoPointer::kBlock:
      break;
  }
  if (!memos) return Failed(ArchiveStatus::kCannotOpen, ArchiveFile::kMemo);
  if (!IsMemoInUse(block, nextFreeBlock, memoSize)) return Failed(ArchiveStatus::kMemoOutside, ArchiveFile::kMemo);
  const std::int64_t start = static_cast<std::int64_t>(block) * kMemoBlockBytes;

  // The memo's end first, through the window; memos follow each other, so the next one is usually
  // in it already.
  std::int64_t end = -1;
  for (std::int64_t position = start; end < 0;) {
    if (position + 1 >= memoLimit) return Failed(ArchiveStatus::kMemoWithoutEnd, ArchiveFile::kMemo);
    // Both bytes of a 1A 1A must be in the window to be seen together.
    if (position < windowStart || position + 1 >= windowStart + windowLength) {
      if (!FillWindow(position, memoLimit)) return Failed(ArchiveStatus::kIoError, ArchiveFile::kMemo);
    }
    const char* from = window.data() + (position - windowStart);
    const auto* mark = static_cast<const char*>(
        std::memchr(from, kMemoEnd[0], static_cast<std::size_t>(windowStart + windowLength - position)));
    if (mark == nullptr) {
      position = windowStart + windowLength;
      continue;
    }
    position += mark - from;
    if (position + 1 < windowStart + windowLength && mark[1] == kMemoEnd[1]) {
      end = position;
    } else if (position + 1 < windowStart + windowLength) {
      ++position;  // a lone 0x1A is text
    }
  }

  hasMemo = true;
  if (start >= windowStart && end <= windowStart + windowLength) {
    body.assign(window.data() + (start - windowStart), static_cast<std::size_t>(end - start));
    return {};
  }
  body.resize(static_cast<std::size_t>(end - start));
  const auto length = static_cast<long>(body.size());
  if (memos->ReadAt(start, body.data(), length) != length) {
    body.clear();
    hasMemo = false;
    return Failed(ArchiveStatus::kIoError, ArchiveFile::kMemo);
  }
  return {};
}

}  // namespace msgdb
