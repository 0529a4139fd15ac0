#include "msgdb/message_table.h"

#include <algorithm>

#include "msgdb/dbf_format.h"
#include "msgdb/memo_pointer.h"
#include "msgdb/message_layout.h"
#include "text/console_text.h"

namespace msgdb {
namespace {

// The lines the table prints for the import program; %s is the path of MSG.DBF.
constexpr const char* kCreatingText = "Creando el fichero %s\n";
constexpr const char* kWritingText = "Escribiendo el fichero %s\n\n";

// A batch goes out at the first line or record that takes it to kMessageBatchBytes. Every memo takes
// up a block of its own at least, so records never fill half as much as their memos.
constexpr std::size_t kMemoBatchRoom = kMessageBatchBytes + 4096;
constexpr std::size_t kRecordBatchRoom = kMessageBatchBytes / 2 + 4096;
static_assert(kMessageRecordBytes * 2 < kMemoBlockBytes, "a record takes less than half its memo's block");
// Block numbers are 32-bit, in the memo file's header as in TEXT.
constexpr std::int64_t kMemoFileLimit = static_cast<std::int64_t>(kMemoBlockBytes) * 0xFFFFFFFFLL;

std::int64_t BlockStartAtOrAfter(std::int64_t offset) {
  return static_cast<std::int64_t>(BlocksCovering(offset)) * kMemoBlockBytes;
}

}  // namespace

void MemoStream::Write(std::string_view bytes) { table.AddToMemo(bytes, false); }

void MemoStream::WriteLine(std::string_view text) { table.AddToMemo(text, true); }

MessageTable::MessageTable(platform::FileSystem& files, platform::Clock& clock, platform::Console& output)
    : table(files, clock), fileSystem(files), console(output), memoFile(files) {}

std::string MessageTable::MemoPathFor(const std::string& tablePath) {
  std::string memo = tablePath;
  if (!memo.empty()) memo.back() = 'T';
  return memo;
}

TableResult MessageTable::Create() {
  table.Create(path, kMessageFieldCount, messageSchema.data());
  if (verbose) platform::Print(console, kCreatingText, {text::FileName(path)});
  if (table.status == DbfStatus::kOk) return {};
  return {table.status, ArchiveFile::kTable};
}

bool MessageTable::IsMessageTable() {
  if (!table.hasMemo || !HasMessageTableLengths(table.headerLength, table.recordLength)) return false;
  if (table.FileSize() < table.dataEnd) return false;
  table.LoadDescriptors();
  return table.status == DbfStatus::kOk && HasMessageFields(table.descriptors.get(), table.fieldCount);
}

TableResult MessageTable::OpenMemoFile() {
  const TableResult refused{DbfStatus::kIoError, ArchiveFile::kMemo};
  // Beside the file the table really is: records and memos must never be split across directories.
  const std::string resolved = fileSystem.ResolvePath(path);
  memoPath = MemoPathFor(resolved.empty() ? path : resolved);
  MemoOpenResult opened = memoFile.Open(memoPath);
  if (opened == MemoOpenResult::kMissing && table.recordCount == 0) {
    // A new table's memo file, or one lost while nothing pointed into it. The table's lock keeps
    // other programs of ours from making it meanwhile.
    (void)memoFile.Create(memoPath);  // Open tells whether it is there now
    opened = memoFile.Open(memoPath);
  }
  if (opened != MemoOpenResult::kOpened) return refused;
  if (table.recordCount == 0) return {};
  // Records point into this file: it must hold at least the last one's memo.
  if (memoFile.Size() == 0) return refused;
  table.GoToRecord(table.recordCount);
  if (table.status == DbfStatus::kOk) table.ReadNext();
  if (table.status != DbfStatus::kOk) return {table.status, ArchiveFile::kTable};
  std::uint32_t lastBlock = 0;
  switch (
      ParseMemoPointer(std::string_view(table.recordBuffer.get() + kTextField.offset, kTextField.width), lastBlock)) {
    case MemoPointer::kBlank:
      return {};
    case MemoPointer::kBlock:
      return lastBlock < memoFile.NextFreeBlock() ? TableResult{} : refused;
    case MemoPointer::kInvalid:
      break;
  }
  return refused;
}

TableResult MessageTable::Open() {
  if (table.isOpen) {
    // Nothing is made or opened again.
    if (verbose) platform::Print(console, kWritingText, {text::FileName(path)});
    return table.status == DbfStatus::kOk ? TableResult{} : TableResult{table.status, ArchiveFile::kTable};
  }
  writer.Start();
  pendingMemos.Clear();
  pendingRecords.Clear();
  ReserveBatchRoom();
  memoWritten = isClosed = false;
  recordsCommitted = 0;
  failure = {};
  (void)memoFile.Close();  // left open by nothing but a run whose Close was never called
  memoPath = MemoPathFor(path);

  if (!FileExists(fileSystem, path)) {
    // The memo file comes first: a reader that finds the table must find its memo file too. Files
    // another program made meanwhile are opened below; ours that could not be made durable are not
    // written to, even where their names are there: those names could be gone after a power cut.
    TableResult made;
    if (fileSystem.Kind(memoPath) == platform::PathKind::kMissing &&
        memoFile.Create(memoPath) == platform::PlaceResult::kFailed) {
      made = {DbfStatus::kIoError, ArchiveFile::kMemo};
    } else if (Create().status == DbfStatus::kIoError) {
      made = {DbfStatus::kIoError, ArchiveFile::kTable};
    }
    if (!made.IsOk()) {
      if (verbose) platform::Print(console, kWritingText, {text::FileName(path)});
      return made;
    }
  }
  table.OpenCompleting(path, kMessageFieldCount, messageSchema.data());
  if (table.completedCreation && verbose) platform::Print(console, kCreatingText, {text::FileName(path)});
  TableResult result;
  if (table.status != DbfStatus::kOk) {
    result = {table.status, ArchiveFile::kTable};
  } else if (!IsMessageTable()) {
    result = {DbfStatus::kIoError, ArchiveFile::kTable};  // appending would damage it further
  } else {
    result = OpenMemoFile();
  }
  if (result.IsOk()) {
    table.DropUncounted();
    if (table.status != DbfStatus::kOk) result = {table.status, ArchiveFile::kTable};
    memoEnd = memoFile.Size();
    memoFreeStart = memoFile.FreeSpaceStart();
  }
  if (!result.IsOk() && table.isOpen) {
    table.CloseRefused();
    (void)memoFile.Close();  // only read from
  }
  if (verbose) platform::Print(console, kWritingText, {text::FileName(path)});
  return result;
}

void MessageTable::ReserveBatchRoom() {
  // Room for a whole batch at once, so that the buffers never grow past it; the writer hands the
  // room back with the buffers it has written, or empty ones the first times.
  pendingMemos.Reserve(kMemoBatchRoom);
  pendingRecords.Reserve(kRecordBatchRoom);
}

bool MessageTable::WritingFailed() {
  if (!failure.IsOk()) return true;
  if (!writer.HasFailed()) return false;
  failure = writer.Failure();
  return true;
}

TableResult MessageTable::Append(const MessageRecord& record) {
  if (!table.isOpen) return {DbfStatus::kIoError, ArchiveFile::kTable};
  if (WritingFailed()) return failure;
  pendingRecords.Append(std::string_view(record.bytes.data(), record.bytes.size()));
  if (pendingRecords.Size() >= kMessageBatchBytes || pendingMemos.Size() >= kMessageBatchBytes) return HandBatch();
  return {};
}

TableResult MessageTable::WriteBatch() {
  const TableResult handed = HandBatch();
  if (!handed.IsOk()) return handed;
  writer.Drain();
  return WritingFailed() ? failure : TableResult{};
}

TableResult MessageTable::HandBatch() {
  if (WritingFailed()) return failure;
  if (!table.isOpen) return {DbfStatus::kIoError, ArchiveFile::kTable};
  if (pendingMemos.IsEmpty() && pendingRecords.IsEmpty()) return {};
  memoWritten = memoWritten || !pendingMemos.IsEmpty();
  memoEnd += static_cast<std::int64_t>(pendingMemos.Size());
  writer.Hand(pendingMemos, pendingRecords);
  ReserveBatchRoom();
  return WritingFailed() ? failure : TableResult{};
}

TableResult MessageTable::Close() {
  if (!table.isOpen) {
    (void)memoFile.Close();  // nothing was written through it without the table
    return {DbfStatus::kIoError, ArchiveFile::kTable};
  }
  (void)HandBatch();  // a failure is the writer's, and Finish waits for it
  writer.Finish();
  TableResult result = WritingFailed() ? failure : TableResult{};
  const std::uint32_t countAtOpen = table.recordCount - writer.RecordsWritten();
  // The memos go to disk before the header that points past them, or a power cut could leave a header
  // pointing beyond the file's end, as a foreign file's would; both before the count that needs them.
  if (memoWritten && !(memoFile.Sync() && memoFile.WriteNextFreeBlock() && memoFile.Sync())) {
    // The memos may not be on disk: no record of this run may count.
    table.DropAppends();
    if (result.IsOk()) result = {DbfStatus::kIoError, ArchiveFile::kMemo};
  }
  table.Close();
  if (table.status != DbfStatus::kOk && result.IsOk()) result = {table.status, ArchiveFile::kTable};
  recordsCommitted = table.recordCount - countAtOpen;
  isClosed = true;
  if (!memoFile.Close() && result.IsOk()) result = {DbfStatus::kNoMemory, ArchiveFile::kMemo};
  failure = result;
  return result;
}

BeginMemoResult MessageTable::BeginMemo(std::unique_ptr<MemoStream>& stream, std::uint32_t& blockNumber) {
  blockNumber = 0;
  stream.reset();
  // After a failed write the memo is begun still, and EndMemo reports the failure.
  if (!table.isOpen || !memoFile.IsOpen() || isClosed) return BeginMemoResult::kCannotOpen;
  const std::int64_t end = memoEnd + static_cast<std::int64_t>(pendingMemos.Size());
  const std::int64_t start = std::max(BlockStartAtOrAfter(end), memoFreeStart);
  if (start >= kMemoFileLimit) return BeginMemoResult::kCannotOpen;  // no block number left for it
  // The header block of an empty file, or the zeros up to the memo's block.
  pendingMemos.AppendZeros(static_cast<std::size_t>(start - end));
  blockNumber = static_cast<std::uint32_t>(start / kMemoBlockBytes);
  stream.reset(new MemoStream(*this));
  return BeginMemoResult::kOk;
}

void MessageTable::AddToMemo(std::string_view bytes, bool endsLine) {
  if (WritingFailed()) return;  // the run's writing has ended; EndMemo reports it
  if (endsLine) {
    pendingMemos.AppendLine(bytes);
  } else {
    pendingMemos.Append(bytes);
  }
  // A long memo goes out in parts; what waits behind it stays in memory no longer than this.
  if (pendingMemos.Size() >= kMessageBatchBytes) (void)HandBatch();  // a failure is kept for EndMemo
}

TableResult MessageTable::EndMemo(std::unique_ptr<MemoStream> stream) {
  if (!stream) return {DbfStatus::kIoError, ArchiveFile::kMemo};
  stream->Write(std::string_view(kMemoEnd, sizeof kMemoEnd));
  return WritingFailed() ? failure : TableResult{};
}

bool FileExists(platform::FileSystem& fileSystem, const std::string& path) { return fileSystem.Exists(path); }

}  // namespace msgdb
