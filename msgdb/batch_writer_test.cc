#include "msgdb/batch_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgdb/message_record.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/test_archive.h"
#include "testing/test_bytes.h"

namespace msgdb {

namespace {

constexpr const char* kTablePath = "/data/MSG.DBF";
constexpr const char* kMemoPath = "/data/MSG.DBT";
const ArchiveResult kOk;

// A new, empty MSG.DBF and MSG.DBT, open, and a writer that writes each batch as it is handed over,
// so that the files can be looked at after every step.
class BatchWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenFiles(); }

  void OpenFiles() {
    table.Create(kTablePath, kMessageFieldCount, messageSchema.data());
    ASSERT_EQ(DbfStatus::kOk, table.status);
    ASSERT_EQ(platform::PlaceResult::kPlaced, memos.Create(kMemoPath));
    ASSERT_EQ(MemoOpenResult::kOpened, memos.Open(kMemoPath));
    writer.Start();
  }

  // Gathers one message with the body lines given, and its record pointing to its memo.
  ArchiveResult Gather(const std::vector<std::string>& lines, std::uint32_t* blockOut = nullptr) {
    std::uint32_t block = 0;
    if (!writer.BeginMemo(block)) return {ArchiveStatus::kCannotOpen, ArchiveFile::kMemo};
    for (const std::string& line : lines) writer.AddLineToMemo(line);
    const ArchiveResult ended = writer.EndMemo();
    if (!ended.IsOk()) return ended;
    if (blockOut) *blockOut = block;
    MessageRecord record;
    record.SetMemoBlock(block);
    return writer.AddRecord(std::string_view(record.bytes.data(), record.bytes.size()));
  }

  // Gathers one message and hands it over: with no thread it is in the files by then.
  void Store(const std::vector<std::string>& lines, std::uint32_t* blockOut = nullptr) {
    ASSERT_EQ(kOk, Gather(lines, blockOut));
    ASSERT_EQ(kOk, writer.HandBatch());
  }

  std::string Table() const { return files.Contents(kTablePath); }
  std::string Memo() const { return files.Contents(kMemoPath); }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{{2024, 3, 5}};
  DbfTable table{files, clock};
  MemoFile memos{files};
  BatchWriter writer{memos, table, WriterThread::kNone};
};

TEST_F(BatchWriterTest, MemosStartOnBlockBoundaries) {
  std::uint32_t first = 0, second = 0;
  Store({"abcd"}, &first);
  EXPECT_EQ(1u, first);
  EXPECT_EQ(Zeros(508) + "abcd\r\n" + Bytes("1A 1A"), Memo().substr(4));
  Store({}, &second);  // an empty body is the end bytes alone
  EXPECT_EQ(2u, second);
  EXPECT_EQ(1026u, Memo().size());
  EXPECT_EQ(Zeros(504) + Bytes("1A 1A"), Memo().substr(520));
  EXPECT_EQ(Bytes("01 00 00 00"), Memo().substr(0, 4));  // the next free block is the commit's to write
}

TEST_F(BatchWriterTest, MemoEndingOnABoundaryNeedsNoPadding) {
  const std::string line(508, 'x');  // 508 + CR LF + 1A 1A fills block 1 exactly
  std::uint32_t block = 0;
  Store({line});
  ASSERT_EQ(1024u, Memo().size());
  Store({"y"}, &block);
  EXPECT_EQ(2u, block);
  EXPECT_EQ(std::string("y\r\n") + Bytes("1A 1A"), Memo().substr(1024));
}

// The records go behind the table's end byte, which stays where it is, and the first byte of the
// first of them stays out of the file: a reader that reads to the end byte finds none of them yet.
TEST_F(BatchWriterTest, RecordsGoBehindTheEndByteWhichStays) {
  Store({"uno"});
  Store({"dos"});
  const std::string file = Table();
  ASSERT_EQ(258u + 2 * 209, file.size());
  EXPECT_EQ('\x1A', file[258]);                                            // where record 1's blank will be
  EXPECT_EQ(std::string(198, ' ') + "         1", file.substr(259, 208));  // the rest of record 1
  EXPECT_EQ(' ', file[258 + 209]);                                         // record 2 whole
  EXPECT_EQ(Bytes("00 00 00 00"), file.substr(4, 4));                      // nothing counted
  EXPECT_EQ(2u, writer.RecordsWritten());
  EXPECT_EQ(1, files.SyncCount(kTablePath));  // the end byte made durable before anything went behind it
}

TEST_F(BatchWriterTest, NothingIsWrittenBeforeABatchIsHandedOver) {
  const std::string table0 = Table(), memo0 = Memo();
  for (int index = 0; index < 3; ++index) ASSERT_EQ(kOk, Gather({"abcd"}));
  EXPECT_EQ(table0, Table());
  EXPECT_EQ(memo0, Memo());
  EXPECT_EQ(0u, writer.RecordsWritten());
  EXPECT_FALSE(writer.HandedMemos());
  ASSERT_EQ(kOk, writer.Finish());
  EXPECT_TRUE(writer.HandedMemos());
  EXPECT_EQ(3u, writer.RecordsWritten());
  EXPECT_EQ(258u + 3 * 209, Table().size());
  EXPECT_EQ(3u * 512 + 8, Memo().size());
}

// A batch goes out by itself when it holds a batch's worth of memo bytes.
TEST_F(BatchWriterTest, ABatchGoesOutWhenItIsFull) {
  const std::string line(998, 'x');
  const std::size_t lines = kMessageBatchBytes / 1000;
  ASSERT_EQ(kOk, Gather(std::vector<std::string>(lines, line)));  // just short of a batch
  EXPECT_EQ(512u, Memo().size());
  ASSERT_EQ(kOk, Gather({line, line, line}));  // over it
  EXPECT_GE(Memo().size(), 512 + kMessageBatchBytes);
}

// Lines added many at a time split a long memo where added one by one they would: behind the
// first line that takes the batch to its size.
TEST_F(BatchWriterTest, LinesAddedTogetherGoOutWhereOneByOneTheyWould) {
  const std::string line = std::string(998, 'x') + "\r\n";
  // The batch begins with the 512 zeros of the header block, and each line adds 1,000 bytes.
  const std::size_t fillingLine = (kMessageBatchBytes - 512 + 999) / 1000;
  const std::size_t lineCount = fillingLine + 3;
  for (const std::size_t group : {0u, 1u, 7u, 20000u}) {  // 0: each line by AddLineToMemo
    SCOPED_TRACE(group);
    platform::MemoryFileSystem disk;
    DbfTable runTable(disk, clock);
    runTable.Create(kTablePath, kMessageFieldCount, messageSchema.data());
    MemoFile runMemos(disk);
    ASSERT_EQ(platform::PlaceResult::kPlaced, runMemos.Create(kMemoPath));
    ASSERT_EQ(MemoOpenResult::kOpened, runMemos.Open(kMemoPath));
    BatchWriter runWriter(runMemos, runTable, WriterThread::kNone);
    runWriter.Start();
    std::uint32_t block = 0;
    ASSERT_TRUE(runWriter.BeginMemo(block));
    for (std::size_t added = 0; added < lineCount;) {
      const std::size_t count = group == 0 ? 1 : std::min(group, lineCount - added);
      std::string lines;
      for (std::size_t index = 0; index < count; ++index) lines += line;
      if (group == 0) {
        runWriter.AddLineToMemo(std::string_view(lines).substr(0, 998));
      } else {
        runWriter.AddLinesToMemo(lines);
      }
      added += count;
    }
    EXPECT_EQ(512 + 1000 * fillingLine, disk.Contents(kMemoPath).size());
    ASSERT_EQ(kOk, runWriter.EndMemo());
    ASSERT_EQ(kOk, runWriter.Finish());
    const std::string memo = disk.Contents(kMemoPath);
    ASSERT_EQ(512 + 1000 * lineCount + 2, memo.size());
    EXPECT_EQ(line + line + line + Bytes("1A 1A"), memo.substr(memo.size() - 3002));
  }
}

// A long run has its bytes written back, and syncs started, as it goes; the writer makes nothing
// durable but the end byte before the first record.
TEST_F(BatchWriterTest, LongRunStartsWritebackAndSyncsAsItGoes) {
  const std::string line(998, 'x');
  const std::vector<std::string> body(20, line);  // 20,000 bytes of memo
  const int messages = static_cast<int>(2 * WritebackPacer::kBytesPerStartedSync / 20000) + 1;
  for (int index = 0; index < messages; ++index) ASSERT_EQ(kOk, Gather(body));
  ASSERT_EQ(kOk, writer.Finish());
  EXPECT_EQ(0, files.SyncCount(kMemoPath));
  EXPECT_EQ(2, files.SyncsStarted(kMemoPath));
  EXPECT_EQ(static_cast<std::int64_t>(Memo().size()) - 512, files.WritebackBytes(kMemoPath));
  EXPECT_EQ(1, files.SyncCount(kTablePath));
  EXPECT_EQ(static_cast<std::int64_t>(messages) * 209, files.WritebackBytes(kTablePath));
  EXPECT_EQ(static_cast<std::uint32_t>(messages), writer.RecordsWritten());
}

// On its own thread or on the caller's, the writer leaves the same bytes, and the same first failure.
TEST_F(BatchWriterTest, WritesTheSameOnAThreadAsWithout) {
  const std::string line(98, 'a');
  const struct {
    const char* name;
    long memoRoom;  // bytes MSG.DBT may grow by; -1 for no limit
    ArchiveResult result;
  } cases[] = {
      {"all written", -1, kOk},
      {"MSG.DBT full in the second batch",
       static_cast<long>(kMessageBatchBytes * 3 / 2),
       {ArchiveStatus::kIoError, ArchiveFile::kMemo}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tables[2], memoFiles[2];
    std::uint32_t written[2] = {};
    for (const WriterThread thread : {WriterThread::kOwn, WriterThread::kNone}) {
      const int run = thread == WriterThread::kOwn ? 0 : 1;
      platform::MemoryFileSystem disk;
      DbfTable runTable(disk, clock);
      runTable.Create(kTablePath, kMessageFieldCount, messageSchema.data());
      MemoFile runMemos(disk);
      ASSERT_EQ(platform::PlaceResult::kPlaced, runMemos.Create(kMemoPath));
      ASSERT_EQ(MemoOpenResult::kOpened, runMemos.Open(kMemoPath));
      if (c.memoRoom >= 0) disk.LimitGrowth(kMemoPath, c.memoRoom);
      BatchWriter runWriter(runMemos, runTable, thread);
      runWriter.Start();
      for (int index = 0; index < 40; ++index) {
        std::uint32_t block = 0;
        ASSERT_TRUE(runWriter.BeginMemo(block));
        for (int lineNumber = 0; lineNumber < 1000; ++lineNumber) runWriter.AddLineToMemo(line);
        (void)runWriter.EndMemo();  // the failure, if any, is Finish's to tell
        MessageRecord record;
        record.SetMemoBlock(block);
        (void)runWriter.AddRecord(std::string_view(record.bytes.data(), record.bytes.size()));  // as above
      }
      EXPECT_EQ(c.result, runWriter.Finish());
      written[run] = runWriter.RecordsWritten();
      tables[run] = disk.Contents(kTablePath);
      memoFiles[run] = disk.Contents(kMemoPath);
      runTable.CloseRefused();
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_EQ(memoFiles[0], memoFiles[1]);
  }
}

// After the first failure nothing more is written, and every step gives that failure.
TEST_F(BatchWriterTest, TheFirstFailureEndsTheWriting) {
  Store({"uno"});
  files.LimitGrowth(kTablePath, 100);  // the next record does not fit
  ASSERT_EQ(kOk, Gather({"dos"}));
  const ArchiveResult tableFull{ArchiveStatus::kIoError, ArchiveFile::kTable};
  EXPECT_EQ(tableFull, writer.HandBatch());
  const std::string memo = Memo();
  std::uint32_t block = 0;
  EXPECT_TRUE(writer.BeginMemo(block));  // begun still; its end tells
  writer.AddLineToMemo("tres");
  EXPECT_EQ(tableFull, writer.EndMemo());
  EXPECT_EQ(tableFull, writer.AddRecord(std::string(209, ' ')));
  EXPECT_EQ(tableFull, writer.Finish());
  EXPECT_EQ(memo, Memo());
  EXPECT_EQ(1u, writer.RecordsWritten());
}

}  // namespace
}  // namespace msgdb
