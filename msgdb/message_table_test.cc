#include "msgdb/message_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/test_archive.h"
#include "testing/test_bytes.h"

namespace msgdb {

namespace {

constexpr const char* kTablePath = "/data/MSG.DBF";
constexpr const char* kMemoPath = "/data/MSG.DBT";
const ArchiveResult kOk;
const ArchiveResult kTableUnopened{ArchiveStatus::kCannotOpen, ArchiveFile::kTable};
const ArchiveResult kMemoUnopened{ArchiveStatus::kCannotOpen, ArchiveFile::kMemo};
const ArchiveResult kTableForeign{ArchiveStatus::kForeign, ArchiveFile::kTable};
const ArchiveResult kMemoForeign{ArchiveStatus::kForeign, ArchiveFile::kMemo};
const ArchiveResult kTableWriteFailed{ArchiveStatus::kIoError, ArchiveFile::kTable};
const ArchiveResult kMemoWriteFailed{ArchiveStatus::kIoError, ArchiveFile::kMemo};

// A record whose fields name themselves, as a program fills one.
MessageRecord SampleRecord(const std::string& area) {
  MessageRecord record;
  area.copy(record.Field(kAreaField), area.size());
  std::string("19940105").copy(record.Field(kDateField), 8);
  return record;
}

// Stores one message with the body lines given, as both programs do; the result of the first step
// that failed, or of the append.
ArchiveResult StoreMessageIn(MessageTable& target, const std::vector<std::string>& lines, const std::string& area,
                             std::uint32_t* blockOut = nullptr) {
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  if (target.BeginMemo(stream, block) != BeginMemoResult::kOk) return kMemoUnopened;
  for (const std::string& line : lines) stream->WriteLine(line);
  const ArchiveResult ended = target.EndMemo(std::move(stream));
  if (!ended.IsOk()) return ended;
  MessageRecord record = SampleRecord(area);
  record.SetMemoBlock(block);
  if (blockOut) *blockOut = block;
  return target.Append(record);
}

// After a failed or cut run, the next run must take the archive as it is and store its message
// behind whatever the other one left: `count` records are counted before it.
void ExpectNextRunStores(platform::MemoryFileSystem& disk, platform::Clock& clock, std::uint32_t count) {
  MessageTable next(disk, clock, WriterThread::kOwn);
  next.path = kTablePath;
  ASSERT_EQ(kOk, next.Open().result);
  ASSERT_EQ(kOk, StoreMessageIn(next, {"siguiente"}, "AREA"));
  ASSERT_EQ(kOk, next.Close());
  const ArchiveReading after = ReadArchive(disk.Contents(kTablePath), disk.Contents(kMemoPath));
  ASSERT_TRUE(after.IsSound()) << after.problem;
  EXPECT_TRUE(after.endsCleanly);
  EXPECT_EQ(count + 1, after.count);
  EXPECT_EQ("siguiente\r\n", after.memos.back());
}

class MessageTableTest : public ::testing::Test {
 protected:
  MessageTableTest() { table.path = kTablePath; }

  // An archive of `count` messages stored by a run of its own, its bodies "mensaje 1" and on.
  void MakeArchive(int count) {
    MessageTable maker(files, clock, WriterThread::kOwn);
    maker.path = kTablePath;
    ASSERT_EQ(kOk, maker.Open().result);
    for (int index = 1; index <= count; ++index) {
      ASSERT_EQ(kOk, StoreMessageIn(maker, {"mensaje " + std::to_string(index)}, "AREA" + std::to_string(index)));
    }
    ASSERT_EQ(kOk, maker.Close());
  }

  std::string Table() const { return files.Contents(kTablePath); }
  std::string Memo() const { return files.Contents(kMemoPath); }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{{2024, 3, 5}};
  MessageTable table{files, clock, WriterThread::kOwn};
};

TEST_F(MessageTableTest, NewTableHeaderHoldsVersionDateLengthsCodePageAndSchema) {
  ASSERT_EQ(kOk, table.Open().result);
  const std::string header = Table();
  ASSERT_EQ(258u, header.size());
  EXPECT_EQ(Bytes("83"           // dBase III with a memo file
                  "7C 03 05"     // last update: year since 1900, month, day
                  "00 00 00 00"  // no records yet
                  "02 01"        // header length 258, low byte first
                  "D1 00") +     // record length 209
                Zeros(17) +
                Bytes("01") +  // byte 29: code page 437
                Zeros(2),
            header.substr(0, 32));
  EXPECT_EQ(std::string("AREA") + Zeros(7) + "C" + Zeros(4) + Bytes("1E 00") + Zeros(14), header.substr(32, 32));
  const struct {
    int index;
    const char* name;
    char type;
    int length;
  } fields[] = {{1, "FROM", 'C', 35}, {2, "FROMAD", 'C', 15},  {3, "DATE", 'D', 8},
                {4, "TO", 'C', 35},   {5, "SUBJECT", 'C', 75}, {6, "TEXT", 'M', 10}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    const std::string descriptor = header.substr(32 + 32 * field.index, 32);
    std::string name(field.name);
    name.resize(11, '\0');
    EXPECT_EQ(name, descriptor.substr(0, 11));
    EXPECT_EQ(field.type, descriptor[11]);
    EXPECT_EQ(field.length, static_cast<unsigned char>(descriptor[16]));
    EXPECT_EQ(Zeros(4) + Zeros(1) + Zeros(14), descriptor.substr(12, 4) + descriptor.substr(17, 15));
  }
  EXPECT_EQ(Bytes("0D 00"), header.substr(256, 2));
}

TEST_F(MessageTableTest, NewTableComesWithAnEmptyMemoFile) {
  ASSERT_EQ(kOk, table.Open().result);
  EXPECT_EQ(Bytes("01 00 00 00") + Zeros(508), Memo());  // next free block 1
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(259u, Table().size());
  EXPECT_EQ('\x1A', Table().back());
  std::uint32_t block = 0;
  MessageTable again(files, clock, WriterThread::kOwn);
  again.path = kTablePath;
  ASSERT_EQ(kOk, again.Open().result);
  ASSERT_EQ(kOk, StoreMessageIn(again, {}, "NOTICIA", &block));
  EXPECT_EQ(1u, block);  // the first memo still goes to block 1
}

TEST_F(MessageTableTest, OpenReportsTheTableItMade) {
  const TableOpened made = table.Open();
  EXPECT_EQ(kOk, made.result);
  EXPECT_TRUE(made.created);
  EXPECT_FALSE(made.completed);
  const TableOpened again = table.Open();  // already open: nothing made
  EXPECT_EQ(kOk, again.result);
  EXPECT_FALSE(again.created);
  EXPECT_FALSE(again.completed);
}

TEST_F(MessageTableTest, NoTableIsMadeWithoutItsMemoFile) {
  files.FailCreate(kMemoPath);
  const TableOpened opened = table.Open();
  EXPECT_EQ(kMemoUnopened, opened.result);
  EXPECT_FALSE(opened.created);            // not even set out to
  EXPECT_FALSE(files.Exists(kTablePath));  // no reader ever finds a table without its memo file
  EXPECT_FALSE(files.Exists(kMemoPath));
}

// A file of ours whose name could not be made durable is never written to, although it is there:
// messages counted in it could be gone with its name after a power cut.
TEST_F(MessageTableTest, NothingIsStoredInFilesWhoseNamesMayNotLast) {
  for (const char* path : {kMemoPath, kTablePath}) {
    SCOPED_TRACE(path);
    MessageTableTest::files = platform::MemoryFileSystem();
    files.FailNamingDurably(path);
    MessageTable opened(files, clock, WriterThread::kOwn);
    opened.path = kTablePath;
    const TableOpened result = opened.Open();
    EXPECT_EQ(path == kMemoPath ? kMemoUnopened : kTableUnopened, result.result);
    EXPECT_EQ(path == kTablePath, result.created);
    EXPECT_FALSE(opened.table.isOpen);
    files.RestorePower([](int) { return true; });
    EXPECT_FALSE(files.Exists(path));
  }
}

TEST_F(MessageTableTest, WhatAnInterruptedCreationLeftIsMadeIntoATable) {
  // Another program stopped while it wrote the header.
  for (std::size_t length : {0u, 31u, 200u}) {
    SCOPED_TRACE(length);
    MessageTableTest::files = platform::MemoryFileSystem();
    MessageTable maker(files, clock, WriterThread::kOwn);
    maker.path = kTablePath;
    ASSERT_EQ(kOk, maker.Open().result);
    ASSERT_EQ(kOk, maker.Close());
    files.Truncate(kTablePath, length);
    ASSERT_TRUE(files.Remove(kMemoPath));
    MessageTable opened(files, clock, WriterThread::kOwn);
    opened.path = kTablePath;
    const TableOpened report = opened.Open();
    ASSERT_EQ(kOk, report.result);
    EXPECT_FALSE(report.created);  // the file was there
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(258u, Table().size());
    EXPECT_EQ(512u, Memo().size());
  }
}

TEST_F(MessageTableTest, AppendsRecordsBehindTheCountedOnes) {
  ASSERT_EQ(kOk, table.Open().result);
  ASSERT_EQ(kOk, StoreMessageIn(table, {"abcd"}, "NOTICIA"));
  ASSERT_EQ(kOk, table.Close());
  std::string file = Table();
  ASSERT_EQ(258u + 209 + 1, file.size());
  EXPECT_EQ(Bytes("01 00 00 00"), file.substr(4, 4));
  MessageRecord expected = SampleRecord("NOTICIA");
  expected.SetMemoBlock(1);
  EXPECT_EQ(std::string(expected.bytes.data(), 209), file.substr(258, 209));
  EXPECT_EQ("         1", file.substr(258 + 199, 10));

  // Opened and closed without a message: the records and the count as they were, one end byte.
  {
    MessageTable idle(files, clock, WriterThread::kOwn);
    idle.path = kTablePath;
    clock.Set({2025, 12, 31});
    ASSERT_EQ(kOk, idle.Open().result);
    ASSERT_EQ(kOk, idle.Close());
  }
  file = Table();
  EXPECT_EQ(Bytes("7D 0C 1F 01 00 00 00"), file.substr(1, 7));
  EXPECT_EQ(258u + 209 + 1, file.size());

  // The next record lands at 258 + 209, over the end byte.
  MessageTable next(files, clock, WriterThread::kOwn);
  next.path = kTablePath;
  ASSERT_EQ(kOk, next.Open().result);
  ASSERT_EQ(kOk, StoreMessageIn(next, {"x"}, "NOTICIA"));
  ASSERT_EQ(kOk, next.Close());
  file = Table();
  EXPECT_EQ(Bytes("02 00 00 00"), file.substr(4, 4));
  EXPECT_EQ(258u + 2 * 209 + 1, file.size());
  EXPECT_EQ(' ', file[258 + 209]);  // the live flag of record 2, where the end byte was
  EXPECT_EQ('\x1A', file.back());
}

TEST_F(MessageTableTest, MessagesGoOutTogetherMemosFirst) {
  ASSERT_EQ(kOk, table.Open().result);
  const std::string emptyTable = Table(), emptyMemo = Memo();
  std::vector<std::uint32_t> blocks;
  for (int index = 0; index < 3; ++index) {
    std::uint32_t block = 0;
    ASSERT_EQ(kOk, StoreMessageIn(table, {"abcd"}, "NOTICIA", &block));
    blocks.push_back(block);
  }
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3}), blocks);
  EXPECT_EQ(emptyTable, Table());  // nothing written yet
  EXPECT_EQ(emptyMemo, Memo());
  EXPECT_EQ(0u, table.RecordsWritten());
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(3u, table.RecordsWritten());
  EXPECT_EQ(Bytes("04 00 00 00") + Zeros(508) + "abcd\r\n" + Bytes("1A 1A") + Zeros(504) + "abcd\r\n" + Bytes("1A 1A") +
                Zeros(504) + "abcd\r\n" + Bytes("1A 1A"),
            Memo());
  EXPECT_EQ(258u + 3 * 209 + 1, Table().size());
  EXPECT_EQ("         3", Table().substr(258 + 2 * 209 + 199, 10));
}

TEST_F(MessageTableTest, LongMemoGoesOutInParts) {
  ASSERT_EQ(kOk, table.Open().result);
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  ASSERT_EQ(BeginMemoResult::kOk, table.BeginMemo(stream, block));
  // Room for the first part of the memo and a little more: its second part fails.
  files.LimitGrowth(kMemoPath, static_cast<long>(kMessageBatchBytes * 3 / 2));
  const std::string line(998, 'x');
  for (std::size_t index = 0; index < kMessageBatchBytes / 1000 * 2; ++index) stream->WriteLine(line);
  // The writer may not know of the failure yet when the memo ends; Close does.
  const ArchiveResult ended = table.EndMemo(std::move(stream));
  EXPECT_TRUE(ended == kOk || ended == kMemoWriteFailed);
  MessageRecord record = SampleRecord("NOTICIA");
  (void)table.Append(record);  // the same; either way it is not stored
  EXPECT_EQ(kMemoWriteFailed, table.Close());
  EXPECT_EQ(Bytes("00 00 00 00"), Table().substr(4, 4));
  // The first part went out before the memo was whole, and nothing of it counts.
  EXPECT_GE(Memo().size(), 512 + kMessageBatchBytes);
  EXPECT_EQ(0u, table.RecordsWritten());
}

// Every step of writing that can fail, one at a time: the result names the file, what is counted is
// whole, and both files read alike in every reader.
TEST_F(MessageTableTest, AFailedWriteNamesItsFileAndCountsNothingCut) {
  MakeArchive(2);
  const std::string table0 = Table(), memo0 = Memo();
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> damage;
    ArchiveResult result;
    std::uint32_t count;  // records counted afterwards
  } cases[] = {
      {"the memo file is full at once", [](auto& disk) { disk.LimitGrowth(kMemoPath, 0); }, kMemoWriteFailed, 2},
      // The first batch took message 3 whole: it stays stored.
      {"the memo file fills up in the second batch",
       [](auto& disk) { disk.LimitGrowth(kMemoPath, static_cast<long>(kMessageBatchBytes * 5 / 4)); }, kMemoWriteFailed,
       3},
      {"the table is full at once", [](auto& disk) { disk.LimitGrowth(kTablePath, 0); }, kTableWriteFailed, 2},
      {"the table fills up inside a record", [](auto& disk) { disk.LimitGrowth(kTablePath, 100); }, kTableWriteFailed,
       2},
      {"the memo file cannot be made durable", [](auto& disk) { disk.FailSync(kMemoPath); }, kMemoWriteFailed, 2},
      {"the table cannot be made durable", [](auto& disk) { disk.FailSync(kTablePath); }, kTableWriteFailed, 2},
      {"the memo file fails to close", [](auto& disk) { disk.FailClose(kMemoPath); },
       ArchiveResult{ArchiveStatus::kCannotClose, ArchiveFile::kMemo}, 5},
      {"the table fails to close", [](auto& disk) { disk.FailClose(kTablePath); },
       ArchiveResult{ArchiveStatus::kCannotClose, ArchiveFile::kTable}, 5},
  };
  for (const auto& c : cases) {
    for (const WriterThread thread : {WriterThread::kOwn, WriterThread::kNone}) {
      SCOPED_TRACE(::testing::Message() << c.name << (thread == WriterThread::kNone ? ", no thread" : ""));
      platform::MemoryFileSystem disk;
      disk.SetContents(kTablePath, table0);
      disk.SetContents(kMemoPath, memo0);
      MessageTable run(disk, clock, thread);
      run.path = kTablePath;
      ASSERT_EQ(kOk, run.Open().result);
      c.damage(disk);
      ArchiveResult result;
      for (int index = 3; index <= 5 && result.IsOk(); ++index) {
        // 0.6 batches each, so that they go out in more than one batch
        result = StoreMessageIn(
            run, std::vector<std::string>(kMessageBatchBytes * 6 / 1000, std::string(98, 'a' + index)), "AREA");
      }
      const ArchiveResult closed = run.Close();
      EXPECT_EQ(c.result, result.IsOk() ? closed : result);
      if (!result.IsOk()) {
        EXPECT_EQ(result, closed);  // Close reports the same failure
      }
      const ArchiveReading reading = ReadArchive(disk.Contents(kTablePath), disk.Contents(kMemoPath));
      EXPECT_TRUE(reading.IsSound()) << reading.problem;
      EXPECT_TRUE(reading.endsCleanly);
      EXPECT_EQ(c.count, reading.count);
      EXPECT_EQ(c.count, 2 + run.RecordsWritten());
      ASSERT_GE(reading.memos.size(), 2u);
      EXPECT_EQ("mensaje 1\r\n", reading.memos[0]);
      EXPECT_EQ("mensaje 2\r\n", reading.memos[1]);
      EXPECT_EQ(0, disk.OpenCount(kTablePath));
      EXPECT_EQ(0, disk.OpenCount(kMemoPath));

      // The next run, with the disk mended.
      platform::MemoryFileSystem mended;
      mended.SetContents(kTablePath, disk.Contents(kTablePath));
      mended.SetContents(kMemoPath, disk.Contents(kMemoPath));
      ExpectNextRunStores(mended, clock, c.count);
    }
  }
}

TEST_F(MessageTableTest, OpenAfterAFailedRunStartsAfresh) {
  ASSERT_EQ(kOk, table.Open().result);
  files.FailWritesAfter(kMemoPath, 0);
  // The writer may not know of the failure before Close.
  (void)StoreMessageIn(table, std::vector<std::string>(kMessageBatchBytes / 50, std::string(98, 'x')), "NOTICIA");
  EXPECT_EQ(kMemoWriteFailed, table.Close());
  files.FailWritesAfter(kMemoPath, 1 << 20);
  ASSERT_EQ(kOk, table.Open().result);
  ASSERT_EQ(kOk, StoreMessageIn(table, {"abcd"}, "NOTICIA"));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(1u, ReadArchive(Table(), Memo()).count);
}

TEST_F(MessageTableTest, WhatAStoppedRunLeftIsNeitherCountedNorWrittenOver) {
  MakeArchive(2);
  // A run that stopped without its Close: its writer has written a batch of records and memos into
  // the files, which are not counted.
  {
    DbfTable stoppedTable(files, clock);
    stoppedTable.Open(kTablePath);
    MemoFile stoppedMemos(files);
    ASSERT_EQ(MemoOpenResult::kOpened, stoppedMemos.Open(kMemoPath));
    BatchWriter stopped(stoppedMemos, stoppedTable, WriterThread::kNone);
    stopped.Start();
    for (int index = 0; index < 3; ++index) {
      std::uint32_t block = 0;
      ASSERT_TRUE(stopped.BeginMemo(block));
      stopped.AddLineToMemo("perdido");
      ASSERT_EQ(kOk, stopped.EndMemo());
      MessageRecord record = SampleRecord("PERDIDO");
      record.SetMemoBlock(block);
      ASSERT_EQ(kOk, stopped.AddRecord(std::string_view(record.bytes.data(), record.bytes.size())));
    }
    ASSERT_EQ(kOk, stopped.HandBatch());
    platform::MemoryFileSystem copy;
    copy.SetContents(kTablePath, Table());
    copy.SetContents(kMemoPath, Memo());
    MessageTableTest::files = copy;  // the disk as the program left it; it is closed on another
  }
  const std::string memoBefore = Memo();
  ASSERT_GT(Table().size(), 258u + 2 * 209 + 1);
  ASSERT_EQ(kOk, table.Open().result);
  EXPECT_EQ(258u + 2 * 209, Table().size());  // cut back to the counted records
  std::uint32_t block = 0;
  ASSERT_EQ(kOk, StoreMessageIn(table, {"nuevo"}, "NUEVO", &block));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(6u, block);  // past the three memos the stopped run left in blocks 3 to 5
  EXPECT_EQ(memoBefore, Memo().substr(0, memoBefore.size()).replace(0, 4, memoBefore.substr(0, 4)));
  const ArchiveReading reading = ReadArchive(Table(), Memo());
  ASSERT_TRUE(reading.IsSound()) << reading.problem;
  EXPECT_TRUE(reading.endsCleanly);
  EXPECT_EQ((std::vector<std::string>{"mensaje 1\r\n", "mensaje 2\r\n", "nuevo\r\n"}), reading.memos);
}

// A power cut at every operation of a run that appends three messages to an archive of two: the disk
// keeps the old count with everything it counts, or the new one with everything it counts.
TEST_F(MessageTableTest, PowerCutAnywhereLeavesAWholeArchive) {
  MakeArchive(2);
  const std::string table0 = Table(), memo0 = Memo();
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    for (int pattern = 0; pattern < 4; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << ", pattern " << pattern);
      platform::MemoryFileSystem disk;
      disk.SetContents(kTablePath, table0);
      disk.SetContents(kMemoPath, memo0);
      {
        MessageTable run(disk, clock, WriterThread::kOwn);
        run.path = kTablePath;
        disk.CutPowerAt(cut);
        if (run.Open().result.IsOk()) {
          for (int index = 3; index <= 5; ++index) {
            (void)StoreMessageIn(run, {"mensaje " + std::to_string(index)}, "AREA");  // the disk decides
          }
        }
        (void)run.Close();
      }
      ranToTheEnd = !disk.PowerIsOff();
      disk.RestorePower([pattern](int change) { return pattern == 1 || (pattern > 1 && change % 2 == pattern - 2); });
      const ArchiveReading reading = ReadArchive(disk.Contents(kTablePath), disk.Contents(kMemoPath));
      ASSERT_TRUE(reading.IsSound()) << reading.problem;
      ASSERT_TRUE(reading.count == 2 || reading.count == 5) << reading.count;
      for (std::uint32_t index = 0; index < reading.count; ++index) {
        EXPECT_EQ("mensaje " + std::to_string(index + 1) + "\r\n", reading.memos[index]);
      }
      ExpectNextRunStores(disk, clock, reading.count);
    }
  }
}

// The same with the disk writing a page of 4 KiB at a time, and keeping any of the pages of a write
// that was not made durable: records and memos that span pages. A reader that goes by the count
// finds the old records or all of them; one that reads up to the end byte (python3-dbfread) finds
// the old records or all of them too, each whole, even where the count is still the old one.
TEST_F(MessageTableTest, PowerCutWithTornPagesShowsEveryReaderWholeRecords) {
  MakeArchive(18);  // 258 + 18 * 209 = 4020 bytes: the new records cross the next pages
  const std::string table0 = Table(), memo0 = Memo();
  const std::vector<std::string> body(6, std::string(80, 'x'));  // a memo of a block, across pages
  auto run = [&](platform::MemoryFileSystem& disk) {
    MessageTable appender(disk, clock, WriterThread::kOwn);
    appender.path = kTablePath;
    if (!appender.Open().result.IsOk()) return;
    for (int index = 19; index <= 60; ++index) {
      std::vector<std::string> lines = body;
      lines.push_back("mensaje " + std::to_string(index));
      (void)StoreMessageIn(appender, lines, "AREA" + std::to_string(index));  // the disk decides
    }
    (void)appender.Close();
  };
  platform::MemoryFileSystem whole;
  whole.SetContents(kTablePath, table0);
  whole.SetContents(kMemoPath, memo0);
  run(whole);
  const ArchiveReading complete = ReadArchive(whole.Contents(kTablePath), whole.Contents(kMemoPath));
  ASSERT_EQ(60u, complete.count);
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    // Of the pieces not made durable, the disk keeps none, all, every other one, or the others.
    for (int pattern = 0; pattern < 4; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << ", pattern " << pattern);
      platform::MemoryFileSystem disk;
      disk.SetContents(kTablePath, table0);
      disk.SetContents(kMemoPath, memo0);
      disk.TearWritesInto(4096);
      disk.CutPowerAt(cut);
      run(disk);
      ranToTheEnd = !disk.PowerIsOff();
      disk.RestorePower([pattern](int piece) { return pattern == 1 || (pattern > 1 && piece % 2 == pattern - 2); });
      const std::string tableLeft = disk.Contents(kTablePath), memoLeft = disk.Contents(kMemoPath);
      const ArchiveReading counted = ReadArchive(tableLeft, memoLeft);
      ASSERT_TRUE(counted.IsSound()) << counted.problem;
      ASSERT_TRUE(counted.count == 18 || counted.count == 60) << counted.count;
      const EndByteReading scanned = ReadToEndByte(tableLeft, memoLeft);
      ASSERT_TRUE(scanned.problem.empty()) << scanned.problem;
      ASSERT_TRUE(scanned.records.size() == 18 || scanned.records.size() == 60) << scanned.records.size();
      for (std::size_t index = 0; index < scanned.records.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(complete.records[index], scanned.records[index]);
        EXPECT_EQ(complete.memos[index], scanned.memos[index]);
      }
      ExpectNextRunStores(disk, clock, counted.count);
    }
  }
}

TEST_F(MessageTableTest, CloseMakesTableAndMemoDurableAndClosesThem) {
  ASSERT_EQ(kOk, table.Open().result);
  ASSERT_EQ(kOk, StoreMessageIn(table, {"abcd"}, "NOTICIA"));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_GE(files.SyncCount(kTablePath), 2);  // the records, then the count
  EXPECT_GE(files.SyncCount(kMemoPath), 1);
  EXPECT_EQ(0, files.OpenCount(kMemoPath));
  EXPECT_EQ(0, files.OpenCount(kTablePath));
}

TEST_F(MessageTableTest, TableLockedByAnotherProgramIsNotOpened) {
  ASSERT_EQ(kOk, table.Open().result);
  ASSERT_EQ(kOk, table.Close());
  const std::string before = Table();
  files.HoldLockElsewhere(kTablePath);
  MessageTable second(files, clock, WriterThread::kOwn);
  second.path = kTablePath;
  EXPECT_EQ(kTableUnopened, second.Open().result);
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  EXPECT_EQ(BeginMemoResult::kCannotOpen, second.BeginMemo(stream, block));  // no memo without the lock
  EXPECT_EQ(kTableUnopened, second.Close());
  EXPECT_EQ(before, Table());
}

TEST_F(MessageTableTest, RefusesForeignOrDamagedTablesAndLeavesThemAlone) {
  MakeArchive(2);
  const std::string good = Table();
  auto with = [&good](std::size_t offset, const std::string& bytes) {
    std::string damaged = good;
    damaged.replace(offset, bytes.size(), bytes);
    return damaged;
  };
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"no memo version", with(0, Bytes("03"))},
      {"header length", with(8, Bytes("22 01"))},
      {"record length", with(10, Bytes("D2 00"))},
      {"field name", with(32, "AREB")},
      {"field type", with(32 + 32 * 6 + 11, "C")},
      {"field width", with(32 + 32 * 1 + 16, Bytes("24"))},
      {"records cut off", good.substr(0, 258 + 209 + 100)},
      {"header cut off", good.substr(0, 100)},  // it counts records: no creation left that
      {"more records counted", with(4, Bytes("09 00 00 00"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kTablePath, c.contents);
    disk.SetContents(kMemoPath, Memo());
    MessageTable foreign(disk, clock, WriterThread::kOwn);
    foreign.path = kTablePath;
    EXPECT_EQ(kTableForeign, foreign.Open().result);
    EXPECT_FALSE(foreign.table.isOpen);
    EXPECT_EQ(kTableUnopened, foreign.Close());
    EXPECT_EQ(c.contents, disk.Contents(kTablePath));
    EXPECT_EQ(Memo(), disk.Contents(kMemoPath));
  }
}

// Refused pairs: Open gives `result`, writes nothing, and no memo can be begun.
void ExpectPairRefused(platform::MemoryFileSystem& disk, platform::Clock& clock, ArchiveResult result) {
  const std::string tableBefore = disk.Contents(kTablePath), memoBefore = disk.Contents(kMemoPath);
  const bool memoExisted = disk.Exists(kMemoPath);
  MessageTable pair(disk, clock, WriterThread::kOwn);
  pair.path = kTablePath;
  EXPECT_EQ(result, pair.Open().result);
  EXPECT_EQ(kMemoPath, pair.PathOf(ArchiveFile::kMemo));
  EXPECT_FALSE(pair.table.isOpen);
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  EXPECT_EQ(BeginMemoResult::kCannotOpen, pair.BeginMemo(stream, block));
  EXPECT_EQ(tableBefore, disk.Contents(kTablePath));
  EXPECT_EQ(memoBefore, disk.Contents(kMemoPath));
  EXPECT_EQ(memoExisted, disk.Exists(kMemoPath));
}

// A memo file that does not belong to its table, or cannot be used: the pair is refused with both
// files as they were, before anything is written.
TEST_F(MessageTableTest, RefusesAMemoFileThatIsNotTheTables) {
  MakeArchive(2);  // memos in blocks 1 and 2, next free block 3
  const std::string table0 = Table(), memo0 = Memo();
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> damage;
    ArchiveResult result;
  } cases[] = {
      {"missing while records point into it", [](auto& disk) { (void)disk.Remove(kMemoPath); }, kMemoUnopened},
      {"a directory",
       [](auto& disk) {
         (void)disk.Remove(kMemoPath);
         disk.AddDirectory(kMemoPath);
       },
       kMemoForeign},
      {"empty", [](auto& disk) { disk.SetContents(kMemoPath, ""); }, kMemoForeign},
      {"shorter than its header", [&](auto& disk) { disk.SetContents(kMemoPath, memo0.substr(0, 100)); }, kMemoForeign},
      {"a text file", [](auto& disk) { disk.SetContents(kMemoPath, std::string(2000, 'x')); }, kMemoForeign},
      {"next free block behind the last memo",
       [&](auto& disk) { disk.SetContents(kMemoPath, std::string(memo0).replace(0, 4, Bytes("02 00 00 00"))); },
       kMemoForeign},
      {"next free block 0, the header's",
       [&](auto& disk) { disk.SetContents(kMemoPath, std::string(memo0).replace(0, 4, Bytes("00 00 00 00"))); },
       kMemoForeign},
      {"ending before the last memo", [&](auto& disk) { disk.SetContents(kMemoPath, memo0.substr(0, 1024)); },
       kMemoForeign},
      {"cannot be opened", [](auto& disk) { disk.FailOpen(kMemoPath); }, kMemoUnopened},
      {"the last record's memo field is no number",
       [&](auto& disk) {
         disk.SetContents(kTablePath, std::string(table0).replace(258 + 209 + 199, 10, "        x1"));
       },
       kMemoForeign},
      {"the last record's memo in block 0",
       [&](auto& disk) {
         disk.SetContents(kTablePath, std::string(table0).replace(258 + 209 + 199, 10, "         0"));
       },
       kMemoForeign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kTablePath, table0);
    disk.SetContents(kMemoPath, memo0);
    c.damage(disk);
    ExpectPairRefused(disk, clock, c.result);
  }
}

// The last record has no memo: the check goes by the nearest record before it that has one. A pair
// whose next free block is 0 is refused whatever the records hold: block 0 is the header. Taken, the
// next memo goes behind the last one in use.
TEST_F(MessageTableTest, ChecksTheMemoOfTheLastRecordThatHasOne) {
  MakeArchive(4);  // memos in blocks 1 to 4, next free block 5
  {
    MessageTable run(files, clock, WriterThread::kOwn);
    run.path = kTablePath;
    ASSERT_EQ(kOk, run.Open().result);
    ASSERT_EQ(kOk, run.Append(SampleRecord("SIN MEMO")));  // record 5, its TEXT blank
    ASSERT_EQ(kOk, run.Close());
  }
  const std::string table0 = Table(), memo0 = Memo();
  ASSERT_EQ(std::string(10, ' '), table0.substr(258 + 4 * 209 + 199, 10));
  ASSERT_EQ("         4", table0.substr(258 + 3 * 209 + 199, 10));
  const struct {
    const char* name;
    const char* nextFree;  // MSG.DBT's bytes 0 to 3
    ArchiveResult result;
  } cases[] = {
      {"the next free block behind record 4's memo", "05 00 00 00", kOk},
      {"the next free block at record 4's memo", "04 00 00 00", kMemoForeign},
      // The pair of a memo file shared: a new memo in block 4 would become record 4's body.
      {"the next free block 0", "00 00 00 00", kMemoForeign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kTablePath, table0);
    disk.SetContents(kMemoPath, std::string(memo0).replace(0, 4, Bytes(c.nextFree)));
    if (!c.result.IsOk()) {
      ExpectPairRefused(disk, clock, c.result);
      continue;
    }
    MessageTable run(disk, clock, WriterThread::kOwn);
    run.path = kTablePath;
    ASSERT_EQ(kOk, run.Open().result);
    std::uint32_t block = 0;
    ASSERT_EQ(kOk, StoreMessageIn(run, {"nuevo"}, "NUEVO", &block));
    ASSERT_EQ(kOk, run.Close());
    EXPECT_EQ(5u, block);
    const ArchiveReading reading = ReadArchive(disk.Contents(kTablePath), disk.Contents(kMemoPath));
    ASSERT_TRUE(reading.IsSound()) << reading.problem;
    EXPECT_EQ("mensaje 4\r\n", reading.memos[3]);
    EXPECT_EQ("nuevo\r\n", reading.memos.back());
  }
}

// The records behind the last memo are looked at as far as one read of 64 KiB goes: 313 records of
// 209 bytes. When none of them has a memo and there are records before them, the pair is refused.
TEST_F(MessageTableTest, LooksForTheLastMemoNoFurtherThanOneRead) {
  const struct {
    std::uint32_t withoutMemo;  // records without a memo behind the one with a memo
    ArchiveResult result;
  } cases[] = {{312, kOk}, {313, kMemoForeign}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withoutMemo);
    MessageTableTest::files = platform::MemoryFileSystem();
    MakeArchive(1);
    {
      MessageTable run(files, clock, WriterThread::kOwn);
      run.path = kTablePath;
      ASSERT_EQ(kOk, run.Open().result);
      for (std::uint32_t index = 0; index < c.withoutMemo; ++index) ASSERT_EQ(kOk, run.Append(SampleRecord("SIN")));
      ASSERT_EQ(kOk, run.Close());
    }
    MessageTable next(files, clock, WriterThread::kOwn);
    next.path = kTablePath;
    EXPECT_EQ(c.result, next.Open().result);
  }
  // A table whose records have no memo at all, as many as that read holds.
  MessageTableTest::files = platform::MemoryFileSystem();
  MakeArchive(0);
  {
    MessageTable run(files, clock, WriterThread::kOwn);
    run.path = kTablePath;
    ASSERT_EQ(kOk, run.Open().result);
    for (int index = 0; index < 313; ++index) ASSERT_EQ(kOk, run.Append(SampleRecord("SIN")));
    ASSERT_EQ(kOk, run.Close());
  }
  MessageTable next(files, clock, WriterThread::kOwn);
  next.path = kTablePath;
  EXPECT_EQ(kOk, next.Open().result);
}

TEST_F(MessageTableTest, TakesMemoFilesThatNothingIsLostIn) {
  const struct {
    const char* name;
    int records;
    std::function<void(platform::MemoryFileSystem&)> damage;
    std::uint32_t firstBlock;  // of the run's memo
  } cases[] = {
      {"missing, with no record in the table", 0, [](auto& disk) { (void)disk.Remove(kMemoPath); }, 1},
      {"empty, with no record in the table", 0, [](auto& disk) { disk.SetContents(kMemoPath, ""); }, 1},
      {"next free block one past the end", 1,
       [](auto& disk) {
         std::string memo = disk.Contents(kMemoPath);
         disk.SetContents(kMemoPath, memo.replace(0, 4, Bytes("03 00 00 00")));
       },
       3},
      {"memos behind the next free block", 1,
       [](auto& disk) { disk.SetContents(kMemoPath, disk.Contents(kMemoPath) + Zeros(600)); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageTableTest::files = platform::MemoryFileSystem();
    MakeArchive(c.records);
    c.damage(files);
    MessageTable run(files, clock, WriterThread::kOwn);
    run.path = kTablePath;
    ASSERT_EQ(kOk, run.Open().result);
    std::uint32_t block = 0;
    ASSERT_EQ(kOk, StoreMessageIn(run, {"abcd"}, "NOTICIA", &block));
    ASSERT_EQ(kOk, run.Close());
    EXPECT_EQ(c.firstBlock, block);
    const ArchiveReading reading = ReadArchive(Table(), Memo());
    ASSERT_TRUE(reading.IsSound()) << reading.problem;
    EXPECT_EQ("abcd\r\n", reading.memos.back());
  }
}

TEST_F(MessageTableTest, SymbolicLinkKeepsTheMemoFileBesideItsTarget) {
  // The archive lives in /real; /data/MSG.DBF is a link to it.
  {
    MessageTable real(files, clock, WriterThread::kOwn);
    real.path = "/real/MSG.DBF";
    ASSERT_EQ(kOk, real.Open().result);
    ASSERT_EQ(kOk, StoreMessageIn(real, {"uno"}, "NOTICIA"));
    ASSERT_EQ(kOk, real.Close());
  }
  files.AddSymbolicLink(kTablePath, "/real/MSG.DBF");
  ASSERT_EQ(kOk, table.Open().result);
  EXPECT_EQ("/real/MSG.DBT", table.PathOf(ArchiveFile::kMemo));
  ASSERT_EQ(kOk, StoreMessageIn(table, {"dos"}, "NOTICIA"));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_FALSE(files.Exists(kMemoPath));
  const ArchiveReading reading = ReadArchive(files.Contents("/real/MSG.DBF"), files.Contents("/real/MSG.DBT"));
  ASSERT_TRUE(reading.IsSound()) << reading.problem;
  EXPECT_EQ((std::vector<std::string>{"uno\r\n", "dos\r\n"}), reading.memos);

  // Without the memo file beside the target, a memo file beside the link is no help.
  files.SetContents(kMemoPath, files.Contents("/real/MSG.DBT"));
  ASSERT_TRUE(files.Remove("/real/MSG.DBT"));
  MessageTable linked(files, clock, WriterThread::kOwn);
  linked.path = kTablePath;
  EXPECT_EQ(kMemoUnopened, linked.Open().result);
  EXPECT_EQ("/real/MSG.DBT", linked.PathOf(ArchiveFile::kMemo));
}

TEST_F(MessageTableTest, AcceptsAHeaderEndedByItsTerminatorAlone) {
  // 257 header bytes: the records start one byte earlier.
  MakeArchive(1);
  std::string shortHeader = Table();
  shortHeader.erase(257, 1);
  shortHeader.replace(8, 2, Bytes("01 01"));
  files.SetContents(kTablePath, shortHeader);
  ASSERT_EQ(kOk, table.Open().result);
  ASSERT_EQ(kOk, StoreMessageIn(table, {"x"}, "NOTICIA"));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(257u + 2 * 209 + 1, Table().size());
  EXPECT_EQ(Bytes("02 00 00 00"), Table().substr(4, 4));
}

// TEXT holds the block number right-aligned in its ten bytes, blanks before it, whatever was there.
TEST(MessageRecordTest, MemoBlockIsRightAlignedDecimal) {
  const struct {
    std::uint32_t block;
    const char* text;
  } cases[] = {
      {1, "         1"},     {9, "         9"},       {10, "        10"},
      {99, "        99"},    {100, "       100"},     {101, "       101"},
      {12345, "     12345"}, {1000000, "   1000000"}, {4294967295u, "4294967295"},
  };
  for (const auto& c : cases) {
    MessageRecord record;
    record.SetMemoBlock(4294967295u);  // every digit of the last number must go
    record.SetMemoBlock(c.block);
    EXPECT_EQ(c.text, record.Text(kTextField)) << c.block;
    EXPECT_EQ(' ', record.bytes[kTextField.offset - 1]) << "the field before is left alone";
  }
}

}  // namespace
}  // namespace msgdb
