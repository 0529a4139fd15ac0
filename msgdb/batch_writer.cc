#include "msgdb/batch_writer.h"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <utility>

#include "msgdb/archive_files.h"
#include "msgdb/dbf_format.h"
#include "msgdb/message_record.h"

namespace msgdb {
namespace {

// Batches the thread holds at a time: the one it writes, while reading on fills the next. Memory
// stays at two batches; one more waiting batch was measured to gain nothing, since the writer keeps
// pace with the disk and reading does not wait for it.
constexpr std::size_t kBatchesHeld = 1;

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

BatchWriter::BatchWriter(MemoFile& memos, DbfTable& records, WriterThread writerThread)
    : memoFile(memos), table(records), threadMode(writerThread) {}

BatchWriter::~BatchWriter() { StopThread(); }

void BatchWriter::Start() {
  StopThread();
  gathering.memos.Clear();
  gathering.records.Clear();
  ReserveBatchRoom();
  memoEnd = memoFile.Size();
  memoFreeStart = memoFile.FreeSpaceStart();
  handedMemos = false;
  failure = {};
  writesHere = threadMode == WriterThread::kNone;
  memoPacer.Reset();
  tablePacer.Reset();
  std::lock_guard<std::mutex> lock(mutex);
  writeFailure = {};
  failed.store(false, std::memory_order_release);
  recordsWritten.store(0, std::memory_order_release);
}

void BatchWriter::ReserveBatchRoom() {
  // Room for a whole batch at once, so that the buffers never grow past it; the thread hands the
  // room back with the buffers it has written, or empty ones the first times.
  gathering.memos.Reserve(kMemoBatchRoom);
  gathering.records.Reserve(kRecordBatchRoom);
}

bool BatchWriter::Failed() {
  if (!failure.IsOk()) return true;
  if (!failed.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(mutex);
  failure = writeFailure;
  return true;
}

bool BatchWriter::BeginMemo(std::uint32_t& blockNumber) {
  blockNumber = 0;
  // After a failed write the memo is begun still, and EndMemo reports the failure.
  const std::int64_t end = memoEnd + static_cast<std::int64_t>(gathering.memos.Size());
  const std::int64_t start = std::max(BlockStartAtOrAfter(end), memoFreeStart);
  if (start >= kMemoFileLimit) return false;  // no block number left for it
  // The header block of an empty file, or the zeros up to the memo's block.
  gathering.memos.AppendZeros(static_cast<std::size_t>(start - end));
  blockNumber = static_cast<std::uint32_t>(start / kMemoBlockBytes);
  return true;
}

void BatchWriter::AddLinesFillingBatch(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t size = gathering.memos.Size();
    if (size + lines.size() < kMessageBatchBytes) {
      gathering.memos.Append(lines);
      return;
    }
    // The line that takes the batch to its size: the first whose LF is at or past the size's last
    // byte (the zeros before a memo may have taken it there already).
    const std::size_t lastByte = size < kMessageBatchBytes ? kMessageBatchBytes - size - 1 : 0;
    const std::size_t lineEnd = lines.find('\n', lastByte) + 1;
    assert(lineEnd > 0 && "the lines end in an LF");
    gathering.memos.Append(lines.substr(0, lineEnd));
    (void)HandBatch();  // a failure is kept for EndMemo
    lines.remove_prefix(lineEnd);
  }
}

ArchiveResult BatchWriter::EndMemo() {
  AddToMemo(std::string_view(kMemoEnd, sizeof kMemoEnd));
  return Failed() ? failure : ArchiveResult{};
}

ArchiveResult BatchWriter::AddRecord(std::string_view image) {
  if (Failed()) return failure;
  gathering.records.Append(image);
  if (gathering.records.Size() >= kMessageBatchBytes || gathering.memos.Size() >= kMessageBatchBytes) {
    return HandBatch();
  }
  return {};
}

ArchiveResult BatchWriter::HandBatch() {
  if (Failed()) {
    // Nothing is written after a failure: what was gathered since goes, and takes no more room.
    gathering.memos.Clear();
    gathering.records.Clear();
    return failure;
  }
  if (gathering.memos.IsEmpty() && gathering.records.IsEmpty()) return {};
  handedMemos = handedMemos || !gathering.memos.IsEmpty();
  memoEnd += static_cast<std::int64_t>(gathering.memos.Size());
  Hand();
  ReserveBatchRoom();
  return Failed() ? failure : ArchiveResult{};
}

ArchiveResult BatchWriter::Finish() {
  (void)HandBatch();  // a failure is the writing's, and it is known once the thread is stopped
  StopThread();
  return Failed() ? failure : ArchiveResult{};
}

bool BatchWriter::Write(Batch& batch) {
  ArchiveResult result;
  if (!batch.memos.IsEmpty()) {
    const std::int64_t start = memoFile.Size();
    const bool whole = memoFile.Append(batch.memos.View());
    // So that the commit finds little left to make durable.
    memoPacer.Written(memoFile.Hints(), start, memoFile.Size() - start);
    if (!whole) result = {ArchiveStatus::kIoError, ArchiveFile::kMemo};
  }
  if (result.IsOk() && !batch.records.IsEmpty() && table.recordLength > 0) {
    const std::uint32_t countBefore = table.recordCount;
    const std::int64_t start = table.AppendOffset();
    table.AppendRecords(batch.records.View().data(),
                        static_cast<std::uint32_t>(batch.records.Size() / table.recordLength));
    tablePacer.Written(table.Hints(), start, table.AppendOffset() - start);
    recordsWritten.fetch_add(table.recordCount - countBefore, std::memory_order_acq_rel);
    if (table.status != DbfStatus::kOk) result = {ArchiveStatus::kIoError, ArchiveFile::kTable};
  }
  if (result.IsOk()) return true;
  std::lock_guard<std::mutex> lock(mutex);
  writeFailure = result;
  failed.store(true, std::memory_order_release);
  return false;
}

void BatchWriter::Hand() {
  Batch& full = gathering;
  if (!writesHere && !thread.joinable()) {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = false;
    try {
      thread = std::thread(&BatchWriter::Run, this);
    } catch (const std::system_error&) {
      writesHere = true;  // the batches are written here instead, as they are handed over
    }
  }
  if (writesHere) {
    if (!failed.load(std::memory_order_acquire)) (void)Write(full);  // a failure is kept for Failed
    full.memos.Clear();
    full.records.Clear();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex);
  batchDone.wait(lock, [this] { return waiting.size() + (busy ? 1 : 0) < kBatchesHeld; });
  Batch handed;
  std::swap(handed.memos, full.memos);
  std::swap(handed.records, full.records);
  if (!spare.empty()) {
    std::swap(full.memos, spare.back().memos);
    std::swap(full.records, spare.back().records);
    spare.pop_back();
  }
  waiting.push_back(std::move(handed));
  lock.unlock();
  batchWaiting.notify_one();
}

void BatchWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    batchWaiting.wait(lock, [this] { return !waiting.empty() || stopping; });
    if (waiting.empty()) return;
    Batch batch = std::move(waiting.front());
    waiting.pop_front();
    busy = true;
    lock.unlock();
    // After a failure the batches behind it are dropped: their memos or records could be cut.
    if (!failed.load(std::memory_order_acquire)) (void)Write(batch);  // a failure is kept for Failed
    batch.memos.Clear();
    batch.records.Clear();
    lock.lock();
    busy = false;
    spare.push_back(std::move(batch));
    batchDone.notify_all();
  }
}

void BatchWriter::StopThread() {
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (!thread.joinable()) return;
    batchDone.wait(lock, [this] { return waiting.empty() && !busy; });
    stopping = true;
  }
  batchWaiting.notify_one();
  thread.join();
  std::lock_guard<std::mutex> lock(mutex);
  stopping = false;
}

}  // namespace msgdb
