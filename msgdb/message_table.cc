#include "msgdb/message_table.h"

#include <limits>

#include "msgdb/dbf_format.h"
#include "platform/console_text.h"

namespace msgdb {
namespace {

// The lines the table prints for the import program; %s is the path of MSG.DBF.
constexpr const char* kCreatingText = "Creando el fichero %s\n";
constexpr const char* kWritingText = "Escribiendo el fichero %s\n\n";

// Memos and records are written once this much of either waits.
constexpr std::size_t kBatchBytes = 64 * 1024;
constexpr std::int64_t kMemoFileLimit = static_cast<std::int64_t>(kMemoBlockBytes) * 0xFFFFFFFFLL;

std::uint32_t BlocksCovering(std::int64_t size) {
  return static_cast<std::uint32_t>((size + kMemoBlockBytes - 1) / kMemoBlockBytes);
}

}  // namespace

void MemoStream::Write(std::string_view bytes) { table.AddToMemo(*this, bytes); }

void MemoStream::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

MessageTable::MessageTable(platform::FileSystem& files, platform::Clock& clock, platform::Console& output)
    : table(files, clock), fileSystem(files), console(output) {
  // The table writes its records when this table says, after their memos.
  table.appendBufferBytes = std::numeric_limits<std::size_t>::max();
}

std::string MessageTable::MemoPath() const {
  std::string memoPath = path;
  if (!memoPath.empty()) memoPath.back() = 'T';
  return memoPath;
}

DbfStatus MessageTable::Create() {
  const bool wasMissing = !FileExists(fileSystem, path);
  // Another program may be making the same table right now: whichever locks the file first while
  // it is still empty writes it, and the other opens what that one made.
  table.Create(path, kMessageFieldCount, messageSchema.data(), CreateMode::kIfEmpty);
  if (table.status == DbfStatus::kOk && !fileSystem.Exists(MemoPath())) {
    // Readers refuse a table with a memo field that comes without its memo file, so it gets an
    // empty one at once: the header block, the next free block 1.
    auto memo = fileSystem.Open(MemoPath(), platform::OpenMode::kCreateNew);
    if (memo) {
      char header[kMemoBlockBytes] = {};
      PutUint32(header, 1);
      // A memo file that could not be written is made again by the first BeginMemo.
      if (memo->Write(header, kMemoBlockBytes) != kMemoBlockBytes) {
        (void)memo->Close();
        (void)fileSystem.Remove(MemoPath());
      } else {
        (void)memo->Close();  // made durable with the table by Close
        memoWritten = true;
      }
    }
  }
  // An existing table is left to Open without a word.
  if (verbose && (wasMissing || table.status == DbfStatus::kOk)) {
    platform::Print(console, kCreatingText, {platform::FileName(path)});
  }
  return table.status;
}

bool MessageTable::IsMessageTable(std::int64_t fileSize) {
  constexpr int kHeaderLength = kDescriptorBytes * (kMessageFieldCount + 1) + kHeaderTrailerBytes;
  static_assert(kHeaderLength == 258, "seven descriptors");
  if (!table.hasMemo || table.recordLength != kMessageRecordBytes) return false;
  if (table.headerLength != kHeaderLength && table.headerLength != kHeaderLength - 1) return false;
  if (fileSize < table.dataEnd) return false;
  table.LoadDescriptors();
  if (table.status != DbfStatus::kOk || table.fieldCount != kMessageFieldCount) return false;
  for (int index = 0; index < kMessageFieldCount; ++index) {
    if (table.descriptors[index] != messageSchema[index]) return false;
  }
  return true;
}

DbfStatus MessageTable::Open() {
  const bool wasOpen = table.isOpen;
  if (!wasOpen) (void)Create();  // Open reports the outcome
  const bool created = table.isOpen && !wasOpen;
  table.Open(path);
  if (!wasOpen && !created && table.isOpen && !IsMessageTable(table.FileSize())) {
    // Not a message table, or one cut short: appending would damage it further.
    table.CloseUnchanged();
    table.status = DbfStatus::kIoError;
  }
  if (verbose) platform::Print(console, kWritingText, {platform::FileName(path)});
  return table.status;
}

DbfStatus MessageTable::Append(const MessageRecord& record) {
  if (batchFailed) return DbfStatus::kIoError;
  table.Append(record.bytes.data());
  if (table.status != DbfStatus::kOk) {
    memoWriteFailed = false;
    return table.status;
  }
  if (table.PendingAppendBytes() >= kBatchBytes && !WriteBatch()) return DbfStatus::kIoError;
  return DbfStatus::kOk;
}

bool MessageTable::WriteBatch() {
  if (batchFailed) return false;
  if (!pendingMemos.empty()) {
    const long count = static_cast<long>(pendingMemos.size());
    bool written = memoFile && memoFile->WriteAt(memoFileSize, pendingMemos.data(), count) == count;
    pendingMemos.clear();
    if (written) {
      memoFileSize += count;
      char nextFree[kNextFreeBlockBytes];
      PutUint32(nextFree, BlocksCovering(memoFileSize));
      written = memoFile->WriteAt(0, nextFree, kNextFreeBlockBytes) == kNextFreeBlockBytes;
    }
    if (!written) {
      // The records waiting now belong to memos that may be lost: none of them is stored.
      table.DiscardAppends();
      memoWriteFailed = batchFailed = true;
      (void)CloseMemoFile();  // already failed; the next memo finds the file's real end
      return false;
    }
  }
  if (!table.WriteAppends()) {
    memoWriteFailed = false;
    batchFailed = true;
    return false;
  }
  return true;
}

bool MessageTable::CloseMemoFile() {
  if (!memoFile) return true;
  const bool synced = memoFile->Sync();
  const bool closed = memoFile->Close();
  memoFile.reset();
  return synced && closed;
}

DbfStatus MessageTable::Close() {
  const bool batchWritten = !table.isOpen ? !batchFailed : WriteBatch();
  bool memoDurable = true;
  if (memoFile) {
    memoDurable = CloseMemoFile();
  } else if (memoWritten && table.isOpen) {
    auto memo = fileSystem.Open(MemoPath(), platform::OpenMode::kReadWrite);
    memoDurable = memo && memo->Sync();
    if (memo && !memo->Close()) memoDurable = false;
  }
  memoWritten = memoWritten && !memoDurable;
  if (!memoDurable) memoWriteFailed = true;
  table.Close();
  if (table.status == DbfStatus::kOk && (!memoDurable || !batchWritten)) return DbfStatus::kIoError;
  return table.status;
}

BeginMemoResult MessageTable::BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber) {
  blockNumber = 0;
  stream.reset();
  // The memo file is written only while this program holds the table's lock.
  if (!table.isOpen) return BeginMemoResult::kCannotOpen;
  if (!memoFile) {
    const std::string memoPath = MemoPath();
    memoFile = fileSystem.Open(memoPath, platform::OpenMode::kReadWrite);
    // Made anew only when it is missing: a memo file that failed to open is never cut.
    if (!memoFile) memoFile = fileSystem.Open(memoPath, platform::OpenMode::kCreateNew);
    if (!memoFile) return BeginMemoResult::kCannotOpen;
    memoFileSize = memoFile->Seek(0, platform::SeekFrom::kEnd);
    pendingMemos.clear();
    if (memoFileSize < 0) {
      (void)memoFile->Close();  // nothing written
      memoFile.reset();
      return BeginMemoResult::kCannotOpen;
    }
  }
  const std::int64_t size = memoFileSize + static_cast<std::int64_t>(pendingMemos.size());
  if (size >= kMemoFileLimit) return BeginMemoResult::kCannotOpen;  // no block number left for it
  // The header block of a new file, or the zeros up to the next block boundary.
  const std::int64_t padding =
      size == 0 ? kMemoBlockBytes : (kMemoBlockBytes - size % kMemoBlockBytes) % kMemoBlockBytes;
  pendingMemos.append(static_cast<std::size_t>(padding), '\0');
  blockNumber = BlocksCovering(size + padding);
  memoWritten = true;
  stream.reset(new MemoStream(*this));
  return BeginMemoResult::kOk;
}

void MessageTable::AddToMemo(MemoStream& stream, std::string_view bytes) {
  pendingMemos.append(bytes);
  // A long memo goes out in parts; what waits behind it stays in memory no longer than this.
  if (pendingMemos.size() >= kBatchBytes && !WriteBatch() && memoWriteFailed) stream.writeFailed = true;
}

EndMemoResult MessageTable::EndMemo(std::unique_ptr<MemoStream> stream) {
  if (!stream) return EndMemoResult::kFailed;
  stream->Write(std::string_view(kMemoEnd, sizeof kMemoEnd));
  if (stream->writeFailed) {
    memoWriteFailed = true;
    return EndMemoResult::kFailed;
  }
  return EndMemoResult::kOk;
}

bool FileExists(platform::FileSystem& fileSystem, const std::string& path) { return fileSystem.Exists(path); }

}  // namespace msgdb
