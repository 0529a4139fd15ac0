#include "msgdb/message_table.h"

#include "msgdb/dbf_format.h"
#include "platform/console_text.h"

namespace msgdb {
namespace {

// The lines the table prints for the import program; %s is the path of MSG.DBF.
constexpr const char* kCreatingText = "Creando el fichero %s\n";
constexpr const char* kWritingText = "Escribiendo el fichero %s\n\n";

constexpr long kMemoFlushBytes = 64 * 1024;
constexpr std::int64_t kMemoFileLimit = static_cast<std::int64_t>(kMemoBlockBytes) * 0xFFFFFFFFLL;

std::uint32_t BlocksCovering(std::int64_t size) {
  return static_cast<std::uint32_t>((size + kMemoBlockBytes - 1) / kMemoBlockBytes);
}

void PutUint32(char* out, std::uint32_t value) {
  for (int index = 0; index < 4; ++index) out[index] = static_cast<char>((value >> (8 * index)) & 0xFF);
}

}  // namespace

void MemoStream::Write(std::string_view bytes) {
  pending.append(bytes);
  if (static_cast<long>(pending.size()) >= kMemoFlushBytes) (void)Flush();  // a failure is kept for EndMemo
}

void MemoStream::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

bool MemoStream::Flush() {
  if (!pending.empty()) {
    const long count = static_cast<long>(pending.size());
    if (file->Write(pending.data(), count) != count) writeFailed = true;
    pending.clear();
  }
  return !writeFailed;
}

MessageTable::MessageTable(platform::FileSystem& files, platform::Clock& clock, platform::Console& output)
    : table(files, clock), fileSystem(files), console(output) {}

std::string MessageTable::MemoPath() const {
  std::string memoPath = path;
  if (!memoPath.empty()) memoPath.back() = 'T';
  return memoPath;
}

DbfStatus MessageTable::Create() {
  // Only a file that is still missing is made: another program may have created it meanwhile.
  table.Create(path, kMessageFieldCount, messageSchema.data(), CreateMode::kNew);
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
  if (verbose) platform::Print(console, kCreatingText, {platform::FileName(path)});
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
  if (!wasOpen && !FileExists(fileSystem, path)) (void)Create();  // Open reports the outcome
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
  table.Append(record.bytes.data());
  return table.status;
}

DbfStatus MessageTable::Close() {
  bool memoDurable = true;
  if (memoWritten && table.isOpen) {
    auto memo = fileSystem.Open(MemoPath(), platform::OpenMode::kReadWrite);
    memoDurable = memo && memo->Sync();
    if (memo && !memo->Close()) memoDurable = false;
    memoWritten = !memoDurable;
  }
  table.Close();
  if (table.status == DbfStatus::kOk && !memoDurable) return DbfStatus::kIoError;
  return table.status;
}

BeginMemoResult MessageTable::BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber) {
  blockNumber = 0;
  stream.reset();
  // The memo file is written only while this program holds the table's lock.
  if (!table.isOpen) return BeginMemoResult::kCannotOpen;
  const std::string memoPath = MemoPath();
  auto file = fileSystem.Open(memoPath, platform::OpenMode::kReadWrite);
  // Made anew only when it is missing: a memo file that failed to open is never cut.
  if (!file) file = fileSystem.Open(memoPath, platform::OpenMode::kCreateNew);
  if (!file) return BeginMemoResult::kCannotOpen;
  const std::int64_t size = file->Seek(0, platform::SeekFrom::kEnd);
  if (size < 0 || size >= kMemoFileLimit) {
    (void)file->Close();  // nothing written
    return BeginMemoResult::kCannotOpen;
  }
  auto memo = std::make_unique<MemoStream>(std::move(file));
  // The header block of a new file, or the zeros up to the next block boundary.
  const std::int64_t padding =
      size == 0 ? kMemoBlockBytes : (kMemoBlockBytes - size % kMemoBlockBytes) % kMemoBlockBytes;
  memo->pending.assign(static_cast<std::size_t>(padding), '\0');
  blockNumber = BlocksCovering(size + padding);
  memoWritten = true;
  stream = std::move(memo);
  return BeginMemoResult::kOk;
}

EndMemoResult MessageTable::EndMemo(std::unique_ptr<MemoStream> stream) {
  if (!stream) return EndMemoResult::kFailed;
  stream->Write(std::string_view(kMemoEnd, sizeof kMemoEnd));
  bool written = stream->Flush();
  platform::File& file = *stream->file;
  const std::int64_t size = file.Seek(0, platform::SeekFrom::kEnd);
  char nextFree[kNextFreeBlockBytes];
  PutUint32(nextFree, BlocksCovering(size));
  written = written && size >= 0 && file.Seek(0, platform::SeekFrom::kStart) == 0 &&
            file.Write(nextFree, kNextFreeBlockBytes) == kNextFreeBlockBytes;
  const bool closed = file.Close();
  return written && closed ? EndMemoResult::kOk : EndMemoResult::kFailed;
}

bool FileExists(platform::FileSystem& fileSystem, const std::string& path) { return fileSystem.Exists(path); }

}  // namespace msgdb
