#include "msgdb/batch_writer.h"

#include <system_error>
#include <utility>

namespace msgdb {
namespace {

// Batches the writer holds at a time: the one it writes, while reading on fills the next. Memory
// stays at two batches; one more waiting batch was measured to gain nothing, since the writer keeps
// pace with the disk and reading does not wait for it.
constexpr std::size_t kBatchesHeld = 1;

}  // namespace

BatchWriter::BatchWriter(MemoFile& memos, DbfTable& records) : memoFile(memos), table(records) {}

BatchWriter::~BatchWriter() { Finish(); }

void BatchWriter::Start() {
  Finish();
  std::lock_guard<std::mutex> lock(mutex);
  failure = {};
  failed.store(false, std::memory_order_release);
  recordsWritten.store(0, std::memory_order_release);
  threadFailed = false;
}

TableResult BatchWriter::Failure() const {
  std::lock_guard<std::mutex> lock(mutex);
  return failure;
}

bool BatchWriter::Write(Batch& batch) {
  TableResult result;
  if (!batch.memos.IsEmpty() && !memoFile.Append(batch.memos.View())) {
    result = {DbfStatus::kIoError, ArchiveFile::kMemo};
  } else if (!batch.records.IsEmpty() && table.recordLength > 0) {
    const std::uint32_t countBefore = table.recordCount;
    table.AppendRecords(batch.records.View().data(),
                        static_cast<std::uint32_t>(batch.records.Size() / table.recordLength));
    recordsWritten.fetch_add(table.recordCount - countBefore, std::memory_order_acq_rel);
    if (table.status != DbfStatus::kOk) result = {table.status, ArchiveFile::kTable};
  }
  if (result.IsOk()) return true;
  std::lock_guard<std::mutex> lock(mutex);
  failure = result;
  failed.store(true, std::memory_order_release);
  return false;
}

void BatchWriter::Hand(BatchBuffer& memos, BatchBuffer& records) {
  std::unique_lock<std::mutex> lock(mutex);
  if (!thread.joinable() && !threadFailed) {
    stopping = false;
    try {
      thread = std::thread(&BatchWriter::Run, this);
    } catch (const std::system_error&) {
      threadFailed = true;  // the batches are written here instead, as they come
    }
  }
  if (threadFailed) {
    lock.unlock();
    Batch batch{std::move(memos), std::move(records)};
    if (!HasFailed()) (void)Write(batch);  // a failure is kept for Failure()
    memos = std::move(batch.memos);
    records = std::move(batch.records);
    memos.Clear();
    records.Clear();
    return;
  }
  batchDone.wait(lock, [this] { return waiting.size() + (busy ? 1 : 0) < kBatchesHeld; });
  Batch full;
  std::swap(full.memos, memos);
  std::swap(full.records, records);
  if (!spare.empty()) {
    std::swap(memos, spare.back().memos);
    std::swap(records, spare.back().records);
    spare.pop_back();
  }
  waiting.push_back(std::move(full));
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
    if (!HasFailed()) (void)Write(batch);  // a failure is kept for Failure()
    batch.memos.Clear();
    batch.records.Clear();
    lock.lock();
    busy = false;
    spare.push_back(std::move(batch));
    batchDone.notify_all();
  }
}

void BatchWriter::Drain() {
  std::unique_lock<std::mutex> lock(mutex);
  batchDone.wait(lock, [this] { return waiting.empty() && !busy; });
}

void BatchWriter::Finish() {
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
