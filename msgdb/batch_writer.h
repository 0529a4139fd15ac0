#ifndef MSGDB_BATCH_WRITER_H_
#define MSGDB_BATCH_WRITER_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "msgdb/batch_buffer.h"
#include "msgdb/dbf_table.h"
#include "msgdb/memo_file.h"
#include "msgdb/table_result.h"

namespace msgdb {

// Writes batches of memos and records to a memo file and its table on a thread of its own, so that
// the program reads on while the disk works. Batches go out in the order they were handed over,
// each one's memos before its records, which point to them. The first write that fails ends the
// writing: nothing handed over after it is written, and Failure() names the file. Between Start
// and Finish the memo file and the table belong to the writer; both must outlive it.
class BatchWriter {
 public:
  BatchWriter(MemoFile& memoFile, DbfTable& table);
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;
  ~BatchWriter();  // finishes

  // Forgets the outcome of the previous run; the writer is idle.
  void Start();
  // Hands over the batch. The two buffers come back empty, with room to fill the next batch. Waits
  // while the writer has as many batches as it holds. When no thread could be started, the batch is
  // written before Hand returns.
  void Hand(BatchBuffer& memos, BatchBuffer& records);
  // Waits until every batch handed over is written or dropped.
  void Drain();
  // Drains, and lets the thread end.
  void Finish();

  TableResult Failure() const;
  bool HasFailed() const { return failed.load(std::memory_order_acquire); }
  // Records of the batches handed over since Start that reached the table whole, with their memos.
  std::uint32_t RecordsWritten() const { return recordsWritten.load(std::memory_order_acquire); }

 private:
  struct Batch {
    BatchBuffer memos;
    BatchBuffer records;
  };

  void Run();
  // Writes one batch, memos first; false when a write failed (the failure is kept).
  bool Write(Batch& batch);

  MemoFile& memoFile;
  DbfTable& table;
  std::thread thread;
  bool threadFailed = false;  // no thread could be started: batches are written as they come

  mutable std::mutex mutex;
  std::condition_variable batchWaiting;  // a batch was handed over, or the writer is to stop
  std::condition_variable batchDone;     // a batch was written, making room or ending the wait
  std::deque<Batch> waiting;             // handed over, not written yet
  std::vector<Batch> spare;              // written batches, their room kept for the next
  bool busy = false;                     // the thread is writing a batch taken off `waiting`
  bool stopping = false;
  TableResult failure;
  std::atomic<bool> failed{false};
  std::atomic<std::uint32_t> recordsWritten{0};
};

}  // namespace msgdb

#endif  // MSGDB_BATCH_WRITER_H_
