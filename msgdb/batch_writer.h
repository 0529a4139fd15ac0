#ifndef MSGDB_BATCH_WRITER_H_
#define MSGDB_BATCH_WRITER_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "msgdb/archive_result.h"
#include "msgdb/batch_buffer.h"
#include "msgdb/dbf_table.h"
#include "msgdb/memo_file.h"
#include "msgdb/writeback_pacer.h"

namespace msgdb {

// Memos and records are written together once this many bytes of either wait.
constexpr std::size_t kMessageBatchBytes = 1024 * 1024;

// Where a BatchWriter writes its batches.
enum class WriterThread : std::uint8_t {
  kOwn,   // on a thread of its own, while the caller gathers the next batch; as kNone when no thread
          // can be started
  kNone,  // on the caller's thread, before HandBatch returns: the files show each batch at once
};

// Gathers the memos and records of a run into batches, and writes each batch into a memo file and
// its table: the memos first, then the records that point to them. A batch goes out once it holds
// kMessageBatchBytes of either, and the rest at Finish, in the order they were gathered; the files
// get their writeback and syncs started as they grow (WritebackPacer). The first write that fails
// ends the run's writing: nothing gathered after it is written, and once it is known every step
// returns it. Between Start and Finish the memo file and the table belong to the writer, and both
// must outlive it.
class BatchWriter {
 public:
  BatchWriter(MemoFile& memoFile, DbfTable& table, WriterThread thread);
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;
  ~BatchWriter();  // waits until what was handed over is written

  // Begins a run on the open memo file and table and forgets the last one: memos go behind
  // everything the memo file holds and its free space's start, records behind the table's.
  void Start();
  // Begins a memo at the next block boundary, zeros up to it, and gives its block: false, with
  // block 0, when MSG.DBT has no block number left for it.
  bool BeginMemo(std::uint32_t& blockNumber);
  // The memo's bytes. A long memo goes out in parts, at the first line that takes the batch to
  // kMessageBatchBytes, so that what waits behind it stays in memory no longer. After a failure they
  // are gathered still, and dropped with the batch: EndMemo tells it.
  void AddToMemo(std::string_view bytes) {
    gathering.memos.Append(bytes);
    if (gathering.memos.Size() >= kMessageBatchBytes) (void)HandBatch();  // a failure is kept for EndMemo
  }
  void AddLineToMemo(std::string_view text) {  // the text, then CR LF
    gathering.memos.AppendLine(text);
    if (gathering.memos.Size() >= kMessageBatchBytes) (void)HandBatch();  // as above
  }
  // Whole lines, each ended by CR LF already, added as AddLineToMemo would add them one by one.
  void AddLinesToMemo(std::string_view lines) {
    if (gathering.memos.Size() + lines.size() >= kMessageBatchBytes) return AddLinesFillingBatch(lines);
    gathering.memos.Append(lines);
  }
  // Ends the memo with 1A 1A.
  ArchiveResult EndMemo();
  // Adds a record of the table's length, whose memo is ended.
  ArchiveResult AddRecord(std::string_view image);
  // Hands what was gathered over to be written; with WriterThread::kNone it is written by then.
  ArchiveResult HandBatch();
  // Hands over the rest and waits until it is all written: the files are the caller's again. The
  // run's outcome.
  ArchiveResult Finish();

  // The records handed over since Start that reached the table whole, with their memos.
  std::uint32_t RecordsWritten() const { return recordsWritten.load(std::memory_order_acquire); }
  // Memo bytes were handed over since Start: MSG.DBT has been written to.
  bool HandedMemos() const { return handedMemos; }

 private:
  struct Batch {
    BatchBuffer memos;
    BatchBuffer records;
  };

  // The first failure of the writing, once it is known.
  bool Failed();
  // Adds lines of which one takes the batch to kMessageBatchBytes, handing it over behind that line.
  void AddLinesFillingBatch(std::string_view lines);
  void ReserveBatchRoom();
  // Gives the full buffers to the writing and takes empty ones back. Waits while the thread holds as
  // many batches as it may.
  void Hand();
  void Run();
  // Writes one batch, memos first; false when a write failed (the failure is kept).
  bool Write(Batch& batch);
  // Waits until every batch handed over is written or dropped, and ends the thread.
  void StopThread();

  MemoFile& memoFile;
  DbfTable& table;
  const WriterThread threadMode;

  // Only the caller's thread uses these: the batch being gathered, memo bytes that follow those
  // handed over and records that follow the table's.
  Batch gathering;
  std::int64_t memoEnd = 0;        // where the memo bytes handed over end in MSG.DBT
  std::int64_t memoFreeStart = 0;  // where new memos may begin, as MSG.DBT was found
  bool handedMemos = false;
  ArchiveResult failure;    // the caller's copy of writeFailure, once it was seen
  bool writesHere = false;  // kNone, or no thread could be started: batches are written as handed

  // Whoever writes uses these: the thread, or the caller when writesHere.
  WritebackPacer memoPacer;
  WritebackPacer tablePacer;

  std::thread thread;
  mutable std::mutex mutex;
  std::condition_variable batchWaiting;  // a batch was handed over, or the thread is to stop
  std::condition_variable batchDone;     // a batch was written, making room or ending the wait
  std::deque<Batch> waiting;             // handed over, not written yet
  std::vector<Batch> spare;              // written batches, their room kept for the next
  bool busy = false;                     // the thread is writing a batch taken off `waiting`
  bool stopping = false;
  ArchiveResult writeFailure;  // guarded by mutex
  std::atomic<bool> failed{false};
  std::atomic<std::uint32_t> recordsWritten{0};
};

}  // namespace msgdb

#endif  // MSGDB_BATCH_WRITER_H_
