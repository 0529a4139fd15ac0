#include "msgdb/message_table.h"

#include <algorithm>
#include <vector>

#include "msgdb/archive_files.h"
#include "msgdb/dbf_format.h"
#include "msgdb/memo_pointer.h"
#include "msgdb/message_layout.h"

namespace msgdb {
namespace {

// The records read to find the last one with a memo: as many as one read of this holds. A table
// whose last records have no memo has few of them in a row; more than this is not guessed at.
constexpr std::uint32_t kMemoCheckBytes = 64 * 1024;
constexpr std::uint32_t kMemoCheckRecords = kMemoCheckBytes / kMessageRecordBytes;

ArchiveResult TableFailure(ArchiveStatus status) { return {status, ArchiveFile::kTable}; }
ArchiveResult MemoFailure(ArchiveStatus status) { return {status, ArchiveFile::kMemo}; }

}  // namespace

MessageTable::MessageTable(platform::FileSystem& files, platform::Clock& clock, WriterThread writerThread)
    : table(files, clock), fileSystem(files), memoFile(files), writer(memoFile, table, writerThread) {}

bool MessageTable::Create(TableOpened& opened) {
  // The memo file comes first: a reader that finds the table must find its memo file too. Files
  // another program made meanwhile are opened afterwards; ours that could not be made durable are
  // not written to, even where their names are there: those names could be gone after a power cut.
  if (fileSystem.Kind(memoPath) == platform::PathKind::kMissing &&
      memoFile.Create(memoPath) == platform::PlaceResult::kFailed) {
    opened.result = MemoFailure(ArchiveStatus::kCannotOpen);
    return false;
  }
  opened.created = true;
  table.Create(path, kMessageFieldCount, messageSchema.data());
  if (table.status == DbfStatus::kIoError) {
    opened.result = TableFailure(ArchiveStatus::kCannotOpen);
    return false;
  }
  return true;  // made, or made by another program meanwhile (kRefused): opened below either way
}

ArchiveResult MessageTable::CheckTable() {
  // Appending to anything else would damage it further.
  const ArchiveResult foreign = TableFailure(ArchiveStatus::kForeign);
  if (!table.hasMemo || !HasMessageTableLengths(table.headerLength, table.recordLength)) return foreign;
  const std::int64_t size = table.FileSize();
  if (size < 0) return TableFailure(ArchiveStatus::kIoError);
  if (size < table.dataEnd) return foreign;
  table.LoadDescriptors();
  if (table.status != DbfStatus::kOk) return TableFailure(ArchiveStatus::kIoError);
  return HasMessageFields(table.descriptors.get(), table.fieldCount) ? ArchiveResult{} : foreign;
}

ArchiveResult MessageTable::CheckLastMemo() {
  const std::uint32_t count = std::min(table.recordCount, kMemoCheckRecords);
  const std::uint32_t first = table.recordCount - count + 1;
  std::vector<char> records(static_cast<std::size_t>(count) * kMessageRecordBytes);
  table.ReadRecords(first, count, records.data());
  if (table.status != DbfStatus::kOk) return TableFailure(ArchiveStatus::kIoError);
  const ArchiveResult foreign = MemoFailure(ArchiveStatus::kForeign);
  for (std::uint32_t index = count; index-- > 0;) {
    const char* text = records.data() + static_cast<std::size_t>(index) * kMessageRecordBytes + kTextField.offset;
    std::uint32_t block = 0;
    switch (ParseMemoPointer(std::string_view(text, kTextField.width), block)) {
      case MemoPointer::kBlank:
        continue;  // no memo: the one before tells where the memos end
      case MemoPointer::kBlock:
        return IsMemoInUse(block, memoFile.NextFreeBlock(), memoFile.Size()) ? ArchiveResult{} : foreign;
      case MemoPointer::kInvalid:
        return foreign;
    }
  }
  // No record among them has a memo: fine when they are all there are, and no guess otherwise.
  return first == 1 ? ArchiveResult{} : foreign;
}

ArchiveResult MessageTable::OpenMemoFile() {
  memoPath = MemoPathFor(fileSystem, path);
  MemoOpenResult opened = memoFile.Open(memoPath);
  if (opened == MemoOpenResult::kMissing && table.recordCount == 0) {
    // A new table's memo file, or one lost while nothing pointed into it. The table's lock keeps
    // other programs of ours from making it meanwhile.
    (void)memoFile.Create(memoPath);  // Open tells whether it is there now
    opened = memoFile.Open(memoPath);
  }
  switch (opened) {
    case MemoOpenResult::kOpened:
      break;
    case MemoOpenResult::kMissing:
    case MemoOpenResult::kCannotOpen:
      return MemoFailure(ArchiveStatus::kCannotOpen);
    case MemoOpenResult::kForeign:
      return MemoFailure(ArchiveStatus::kForeign);
    case MemoOpenResult::kReadFailed:
      return MemoFailure(ArchiveStatus::kIoError);
  }
  if (table.recordCount == 0) return {};
  // Records point into this file: it must hold memos (block 0 is its header), and the last memo.
  if (memoFile.Size() == 0 || memoFile.NextFreeBlock() == 0) return MemoFailure(ArchiveStatus::kForeign);
  return CheckLastMemo();
}

TableOpened MessageTable::Open() {
  TableOpened opened;
  if (table.isOpen) {
    // Nothing is made or opened again.
    if (table.status != DbfStatus::kOk) opened.result = TableFailure(ArchiveStatus::kIoError);
    return opened;
  }
  isWriting = false;
  recordsCommitted = 0;
  (void)memoFile.Close();  // left open by nothing but a run whose Close was never called
  memoPath = MemoPathFor(fileSystem, path);
  if (!FileExists(fileSystem, path) && !Create(opened)) return opened;

  table.OpenCompleting(path, kMessageFieldCount, messageSchema.data());
  opened.completed = table.completedCreation;
  if (table.status != DbfStatus::kOk) {
    opened.result = TableFailure(ArchiveStatus::kCannotOpen);
  } else {
    opened.result = CheckTable();
    if (opened.result.IsOk()) opened.result = OpenMemoFile();
  }
  if (opened.result.IsOk()) {
    table.DropUncounted();
    if (table.status != DbfStatus::kOk) opened.result = TableFailure(ArchiveStatus::kIoError);
  }
  if (!opened.result.IsOk()) {
    if (table.isOpen) table.CloseRefused();
    (void)memoFile.Close();  // only read from
    return opened;
  }
  writer.Start();
  isWriting = true;
  return opened;
}

ArchiveResult MessageTable::Append(const MessageRecord& record) {
  if (!table.isOpen) return TableFailure(ArchiveStatus::kCannotOpen);
  return writer.AddRecord(std::string_view(record.bytes.data(), record.bytes.size()));
}

ArchiveResult MessageTable::Close() {
  if (!table.isOpen) {
    (void)memoFile.Close();  // nothing was written through it without the table
    return TableFailure(ArchiveStatus::kCannotOpen);
  }
  ArchiveResult result = writer.Finish();
  const std::uint32_t countAtOpen = table.recordCount - writer.RecordsWritten();
  // The memos go to disk before the header that points past them, or a power cut could leave a header
  // pointing beyond the file's end, as a foreign file's would; both before the records that need them.
  if (writer.HandedMemos() && !(memoFile.Sync() && memoFile.WriteNextFreeBlock() && memoFile.Sync())) {
    // The memos may not be on disk: no record of this run may count.
    table.DropAppends();
    if (result.IsOk()) result = MemoFailure(ArchiveStatus::kIoError);
  }
  table.Close();
  if (result.IsOk() && table.status != DbfStatus::kOk) {
    // Close's two failures: a step of the commit, or closing the file.
    result = TableFailure(table.status == DbfStatus::kNoMemory ? ArchiveStatus::kCannotClose : ArchiveStatus::kIoError);
  }
  recordsCommitted = table.recordCount - countAtOpen;
  isWriting = false;
  if (!memoFile.Close() && result.IsOk()) result = MemoFailure(ArchiveStatus::kCannotClose);
  return result;
}

BeginMemoResult MessageTable::BeginMemo(std::uint32_t& blockNumber) {
  blockNumber = 0;
  if (!isWriting || !table.isOpen || !memoFile.IsOpen()) return BeginMemoResult::kCannotOpen;
  return writer.BeginMemo(blockNumber) ? BeginMemoResult::kOk : BeginMemoResult::kCannotOpen;
}

BeginMemoResult MessageTable::BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber) {
  stream.reset();
  const BeginMemoResult begun = BeginMemo(blockNumber);
  if (begun == BeginMemoResult::kOk) stream.reset(new MemoStream(writer));
  return begun;
}

ArchiveResult MessageTable::EndMemo(std::unique_ptr<MemoStream> stream) {
  if (!stream) return MemoFailure(ArchiveStatus::kIoError);
  return EndMemo();
}

bool FileExists(platform::FileSystem& fileSystem, const std::string& path) { return fileSystem.Exists(path); }

}  // namespace msgdb
