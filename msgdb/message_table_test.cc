#include "msgdb/message_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "msgdb/test_archive.h"
#include "msgdb/test_bytes.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace msgdb {

void PrintTo(const TableResult& result, std::ostream* out) {
  *out << "{status " << static_cast<int>(result.status) << ", file " << static_cast<int>(result.failedFile) << "}";
}

namespace {

constexpr const char* kTablePath = "/data/MSG.DBF";
constexpr const char* kMemoPath = "/data/MSG.DBT";
const TableResult kOk;
const TableResult kTableRefused{DbfStatus::kIoError, ArchiveFile::kTable};
const TableResult kMemoRefused{DbfStatus::kIoError, ArchiveFile::kMemo};

// A record whose fields name themselves, as a program fills one.
MessageRecord SampleRecord(const std::string& area) {
  MessageRecord record;
  area.copy(record.Field(kAreaField), area.size());
  std::string("19940105").copy(record.Field(kDateField), 8);
  return record;
}

// Stores one message with the body lines given, as both programs do; the result of the first step
// that failed, or of the append.
TableResult StoreMessageIn(MessageTable& target, const std::vector<std::string>& lines, const std::string& area,
                           std::uint32_t* blockOut = nullptr) {
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  if (target.BeginMemo(stream, block) != BeginMemoResult::kOk) return {DbfStatus::kRefused, ArchiveFile::kMemo};
  for (const std::string& line : lines) stream->WriteLine(line);
  const TableResult ended = target.EndMemo(std::move(stream));
  if (!ended.IsOk()) return ended;
  MessageRecord record = SampleRecord(area);
  record.SetMemoBlock(block);
  if (blockOut) *blockOut = block;
  return target.Append(record);
}

// After a failed or cut run, the next run must take the archive as it is and store its message
// behind whatever the other one left: `count` records are counted before it.
void ExpectNextRunStores(platform::MemoryFileSystem& disk, platform::Clock& clock, platform::Console& console,
                         std::uint32_t count) {
  MessageTable next(disk, clock, console);
  next.path = kTablePath;
  ASSERT_EQ(kOk, next.Open());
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

  // Stores one message and writes it out at once, to look at the files after it.
  void StoreMessage(const std::vector<std::string>& lines, std::uint32_t* blockOut = nullptr) {
    ASSERT_EQ(kOk, StoreMessageIn(table, lines, "NOTICIA", blockOut));
    ASSERT_EQ(kOk, table.WriteBatch());
  }

  // An archive of `count` messages stored by a run of its own, its bodies "mensaje 1" and on.
  void MakeArchive(int count) {
    MessageTable maker(files, clock, console);
    maker.path = kTablePath;
    ASSERT_EQ(kOk, maker.Open());
    for (int index = 1; index <= count; ++index) {
      ASSERT_EQ(kOk, StoreMessageIn(maker, {"mensaje " + std::to_string(index)}, "AREA" + std::to_string(index)));
    }
    ASSERT_EQ(kOk, maker.Close());
  }

  std::string Table() const { return files.Contents(kTablePath); }
  std::string Memo() const { return files.Contents(kMemoPath); }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{{2024, 3, 5}};
  platform::RecordingConsole console;
  MessageTable table{files, clock, console};
};

TEST_F(MessageTableTest, NewTableHeaderHoldsVersionDateLengthsCodePageAndSchema) {
  ASSERT_EQ(kOk, table.Open());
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
  ASSERT_EQ(kOk, table.Open());
  EXPECT_EQ(Bytes("01 00 00 00") + Zeros(508), Memo());  // next free block 1
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(259u, Table().size());
  EXPECT_EQ('\x1A', Table().back());
  std::uint32_t block = 0;
  MessageTable again(files, clock, console);
  again.path = kTablePath;
  ASSERT_EQ(kOk, again.Open());
  ASSERT_EQ(kOk, StoreMessageIn(again, {}, "NOTICIA", &block));
  EXPECT_EQ(1u, block);  // the first memo still goes to block 1
}

TEST_F(MessageTableTest, VerboseOpenPrintsCreatingAndWriting) {
  table.verbose = true;
  ASSERT_EQ(kOk, table.Open());
  EXPECT_EQ("Creando el fichero /data/MSG.DBF\nEscribiendo el fichero /data/MSG.DBF\n\n", console.Output());
  console.Clear();
  ASSERT_EQ(kOk, table.Open());  // already open: nothing made, the line again
  EXPECT_EQ("Escribiendo el fichero /data/MSG.DBF\n\n", console.Output());
}

TEST_F(MessageTableTest, NoTableIsMadeWithoutItsMemoFile) {
  files.FailCreate(kMemoPath);
  table.verbose = true;
  EXPECT_EQ(kMemoRefused, table.Open());
  EXPECT_FALSE(files.Exists(kTablePath));  // no reader ever finds a table without its memo file
  EXPECT_FALSE(files.Exists(kMemoPath));
  EXPECT_EQ("Escribiendo el fichero /data/MSG.DBF\n\n", console.Output());
}

// A file of ours whose name could not be made durable is never written to, although it is there:
// messages counted in it could be gone with its name after a power cut.
TEST_F(MessageTableTest, NothingIsStoredInFilesWhoseNamesMayNotLast) {
  for (const char* path : {kMemoPath, kTablePath}) {
    SCOPED_TRACE(path);
    MessageTableTest::files = platform::MemoryFileSystem();
    files.FailNamingDurably(path);
    MessageTable opened(files, clock, console);
    opened.path = kTablePath;
    const TableResult result = opened.Open();
    EXPECT_EQ(path == kMemoPath ? kMemoRefused : kTableRefused, result);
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
    MessageTable maker(files, clock, console);
    maker.path = kTablePath;
    ASSERT_EQ(kOk, maker.Open());
    ASSERT_EQ(kOk, maker.Close());
    files.Truncate(kTablePath, length);
    ASSERT_TRUE(files.Remove(kMemoPath));
    MessageTable opened(files, clock, console);
    opened.path = kTablePath;
    opened.verbose = true;
    console.Clear();
    ASSERT_EQ(kOk, opened.Open());
    EXPECT_EQ("Creando el fichero /data/MSG.DBF\nEscribiendo el fichero /data/MSG.DBF\n\n", console.Output());
    EXPECT_EQ(258u, Table().size());
    EXPECT_EQ(512u, Memo().size());
  }
}

TEST_F(MessageTableTest, AppendsRecordsBehindTheCountedOnes) {
  ASSERT_EQ(kOk, table.Open());
  StoreMessage({"abcd"});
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
    MessageTable idle(files, clock, console);
    idle.path = kTablePath;
    clock.Set({2025, 12, 31});
    ASSERT_EQ(kOk, idle.Open());
    ASSERT_EQ(kOk, idle.Close());
  }
  file = Table();
  EXPECT_EQ(Bytes("7D 0C 1F 01 00 00 00"), file.substr(1, 7));
  EXPECT_EQ(258u + 209 + 1, file.size());

  // The next record lands at 258 + 209, over the end byte.
  MessageTable next(files, clock, console);
  next.path = kTablePath;
  ASSERT_EQ(kOk, next.Open());
  ASSERT_EQ(kOk, StoreMessageIn(next, {"x"}, "NOTICIA"));
  ASSERT_EQ(kOk, next.Close());
  file = Table();
  EXPECT_EQ(Bytes("02 00 00 00"), file.substr(4, 4));
  EXPECT_EQ(258u + 2 * 209 + 1, file.size());
  EXPECT_EQ(' ', file[258 + 209]);  // the live flag of record 2, where the end byte was
  EXPECT_EQ('\x1A', file.back());
}

TEST_F(MessageTableTest, MemosStartOnBlockBoundaries) {
  ASSERT_EQ(kOk, table.Open());
  std::uint32_t first = 0, second = 0;
  StoreMessage({"abcd"}, &first);
  EXPECT_EQ(1u, first);
  EXPECT_EQ(Zeros(508) + "abcd\r\n" + Bytes("1A 1A"), Memo().substr(4));
  StoreMessage({}, &second);  // an empty body is the end bytes alone
  EXPECT_EQ(2u, second);
  EXPECT_EQ(1026u, Memo().size());
  EXPECT_EQ(Zeros(504) + Bytes("1A 1A"), Memo().substr(520));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(Bytes("03 00 00 00"), Memo().substr(0, 4));  // the next free block, written at the end
}

TEST_F(MessageTableTest, MemoEndingOnABoundaryNeedsNoPadding) {
  ASSERT_EQ(kOk, table.Open());
  const std::string line(508, 'x');  // 508 + CR LF + 1A 1A fills block 1 exactly
  std::uint32_t block = 0;
  StoreMessage({line});
  ASSERT_EQ(1024u, Memo().size());
  StoreMessage({"y"}, &block);
  EXPECT_EQ(2u, block);
  EXPECT_EQ(std::string("y\r\n") + Bytes("1A 1A"), Memo().substr(1024));
}

TEST_F(MessageTableTest, MessagesGoOutTogetherMemosFirst) {
  ASSERT_EQ(kOk, table.Open());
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
  ASSERT_EQ(kOk, table.Open());
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  ASSERT_EQ(BeginMemoResult::kOk, table.BeginMemo(stream, block));
  // Room for the first part of the memo and a little more: its second part fails.
  files.LimitGrowth(kMemoPath, static_cast<long>(kMessageBatchBytes * 3 / 2));
  const std::string line(998, 'x');
  for (std::size_t index = 0; index < kMessageBatchBytes / 1000 * 2; ++index) stream->WriteLine(line);
  // The writer may not know of the failure yet when the memo ends; Close does.
  const TableResult ended = table.EndMemo(std::move(stream));
  EXPECT_TRUE(ended == kOk || ended == kMemoRefused);
  MessageRecord record = SampleRecord("NOTICIA");
  (void)table.Append(record);  // the same; either way it is not stored
  EXPECT_EQ(kMemoRefused, table.Close());
  EXPECT_EQ(Bytes("00 00 00 00"), Table().substr(4, 4));
  // The first part went out before the memo was whole, and nothing of it counts.
  EXPECT_GE(Memo().size(), 512 + kMessageBatchBytes);
  EXPECT_EQ(0u, table.RecordsWritten());
}

// A long run has its bytes written back, and syncs started, as it goes; only Close syncs for good.
TEST_F(MessageTableTest, LongRunStartsWritebackAndSyncsAsItGoes) {
  ASSERT_EQ(kOk, table.Open());
  const std::string line(998, 'x');
  const std::vector<std::string> body(20, line);  // 20,000 bytes of memo
  const int messages = static_cast<int>(2 * WritebackPacer::kBytesPerStartedSync / 20000) + 1;
  for (int index = 0; index < messages; ++index) ASSERT_EQ(kOk, StoreMessageIn(table, body, "AREA"));
  ASSERT_EQ(kOk, table.WriteBatch());
  EXPECT_EQ(0, files.SyncCount(kMemoPath));
  EXPECT_EQ(2, files.SyncsStarted(kMemoPath));
  EXPECT_EQ(static_cast<std::int64_t>(Memo().size()) - 512, files.WritebackBytes(kMemoPath));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(messages, static_cast<int>(ReadArchive(Table(), Memo()).count));
}

// Every step of writing that can fail, one at a time: the result names the file, what is counted is
// whole, and both files read alike in every reader.
TEST_F(MessageTableTest, AFailedWriteNamesItsFileAndCountsNothingCut) {
  MakeArchive(2);
  const std::string table0 = Table(), memo0 = Memo();
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> damage;
    TableResult result;
    std::uint32_t count;  // records counted afterwards
  } cases[] = {
      {"the memo file is full at once", [](auto& disk) { disk.LimitGrowth(kMemoPath, 0); }, kMemoRefused, 2},
      // The first batch took message 3 whole: it stays stored.
      {"the memo file fills up in the second batch",
       [](auto& disk) { disk.LimitGrowth(kMemoPath, static_cast<long>(kMessageBatchBytes * 5 / 4)); }, kMemoRefused, 3},
      {"the table is full at once", [](auto& disk) { disk.LimitGrowth(kTablePath, 0); }, kTableRefused, 2},
      {"the table fills up inside a record", [](auto& disk) { disk.LimitGrowth(kTablePath, 100); }, kTableRefused, 2},
      {"the memo file cannot be made durable", [](auto& disk) { disk.FailSync(kMemoPath); }, kMemoRefused, 2},
      {"the table cannot be made durable", [](auto& disk) { disk.FailSync(kTablePath); }, kTableRefused, 2},
      {"the memo file fails to close", [](auto& disk) { disk.FailClose(kMemoPath); },
       TableResult{DbfStatus::kNoMemory, ArchiveFile::kMemo}, 5},
      {"the table fails to close", [](auto& disk) { disk.FailClose(kTablePath); },
       TableResult{DbfStatus::kNoMemory, ArchiveFile::kTable}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kTablePath, table0);
    disk.SetContents(kMemoPath, memo0);
    MessageTable run(disk, clock, console);
    run.path = kTablePath;
    ASSERT_EQ(kOk, run.Open());
    c.damage(disk);
    TableResult result;
    for (int index = 3; index <= 5 && result.IsOk(); ++index) {
      // 0.6 batches each, so that they go out in more than one batch
      result = StoreMessageIn(
          run, std::vector<std::string>(kMessageBatchBytes * 6 / 1000, std::string(98, 'a' + index)), "AREA");
    }
    const TableResult closed = run.Close();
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
    ExpectNextRunStores(mended, clock, console, c.count);
  }
}

TEST_F(MessageTableTest, OpenAfterAFailedRunStartsAfresh) {
  ASSERT_EQ(kOk, table.Open());
  files.FailWritesAfter(kMemoPath, 0);
  // The writer may not know of the failure before Close.
  (void)StoreMessageIn(table, std::vector<std::string>(kMessageBatchBytes / 50, std::string(98, 'x')), "NOTICIA");
  EXPECT_EQ(kMemoRefused, table.Close());
  files.FailWritesAfter(kMemoPath, 1 << 20);
  ASSERT_EQ(kOk, table.Open());
  ASSERT_EQ(kOk, StoreMessageIn(table, {"abcd"}, "NOTICIA"));
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(1u, ReadArchive(Table(), Memo()).count);
}

TEST_F(MessageTableTest, WhatAStoppedRunLeftIsNeitherCountedNorWrittenOver) {
  MakeArchive(2);
  // A run that stopped without its Close: its records and memos are in the files, not counted.
  {
    MessageTable stopped(files, clock, console);
    stopped.path = kTablePath;
    ASSERT_EQ(kOk, stopped.Open());
    for (int index = 0; index < 3; ++index) ASSERT_EQ(kOk, StoreMessageIn(stopped, {"perdido"}, "PERDIDO"));
    ASSERT_EQ(kOk, stopped.WriteBatch());
    platform::MemoryFileSystem copy;
    copy.SetContents(kTablePath, Table());
    copy.SetContents(kMemoPath, Memo());
    MessageTableTest::files = copy;  // the disk as the program left it; it is closed on another
  }
  const std::string memoBefore = Memo();
  ASSERT_GT(Table().size(), 258u + 2 * 209 + 1);
  ASSERT_EQ(kOk, table.Open());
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
        MessageTable run(disk, clock, console);
        run.path = kTablePath;
        disk.CutPowerAt(cut);
        if (run.Open().IsOk()) {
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
      ExpectNextRunStores(disk, clock, console, reading.count);
    }
  }
}

TEST_F(MessageTableTest, CloseMakesTableAndMemoDurableAndClosesThem) {
  ASSERT_EQ(kOk, table.Open());
  StoreMessage({"abcd"});
  ASSERT_EQ(kOk, table.Close());
  EXPECT_GE(files.SyncCount(kTablePath), 2);  // the records, then the count
  EXPECT_GE(files.SyncCount(kMemoPath), 1);
  EXPECT_EQ(0, files.OpenCount(kMemoPath));
  EXPECT_EQ(0, files.OpenCount(kTablePath));
}

TEST_F(MessageTableTest, TableLockedByAnotherProgramIsNotOpened) {
  ASSERT_EQ(kOk, table.Open());
  ASSERT_EQ(kOk, table.Close());
  const std::string before = Table();
  files.HoldLockElsewhere(kTablePath);
  MessageTable second(files, clock, console);
  second.path = kTablePath;
  EXPECT_EQ(kTableRefused, second.Open());
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  EXPECT_EQ(BeginMemoResult::kCannotOpen, second.BeginMemo(stream, block));  // no memo without the lock
  EXPECT_EQ(kTableRefused, second.Close());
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
    MessageTable foreign(disk, clock, console);
    foreign.path = kTablePath;
    EXPECT_EQ(kTableRefused, foreign.Open());
    EXPECT_FALSE(foreign.table.isOpen);
    EXPECT_EQ(kTableRefused, foreign.Close());
    EXPECT_EQ(c.contents, disk.Contents(kTablePath));
    EXPECT_EQ(Memo(), disk.Contents(kMemoPath));
  }
}

// A memo file that does not belong to its table, or cannot be used: the pair is refused with both
// files as they were, before anything is written.
TEST_F(MessageTableTest, RefusesAMemoFileThatIsNotTheTables) {
  MakeArchive(2);  // memos in blocks 1 and 2, next free block 3
  const std::string table0 = Table(), memo0 = Memo();
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> damage;
  } cases[] = {
      {"missing while records point into it", [](auto& disk) { (void)disk.Remove(kMemoPath); }},
      {"a directory",
       [](auto& disk) {
         (void)disk.Remove(kMemoPath);
         disk.AddDirectory(kMemoPath);
       }},
      {"empty", [](auto& disk) { disk.SetContents(kMemoPath, ""); }},
      {"shorter than its header", [&](auto& disk) { disk.SetContents(kMemoPath, memo0.substr(0, 100)); }},
      {"a text file", [](auto& disk) { disk.SetContents(kMemoPath, std::string(2000, 'x')); }},
      {"next free block behind the last memo",
       [&](auto& disk) { disk.SetContents(kMemoPath, std::string(memo0).replace(0, 4, Bytes("02 00 00 00"))); }},
      {"cannot be opened", [](auto& disk) { disk.FailOpen(kMemoPath); }},
      {"the last record's memo field is no number",
       [&](auto& disk) {
         disk.SetContents(kTablePath, std::string(table0).replace(258 + 209 + 199, 10, "        x1"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kTablePath, table0);
    disk.SetContents(kMemoPath, memo0);
    c.damage(disk);
    const std::string tableBefore = disk.Contents(kTablePath), memoBefore = disk.Contents(kMemoPath);
    const bool memoExisted = disk.Exists(kMemoPath);
    MessageTable pair(disk, clock, console);
    pair.path = kTablePath;
    pair.verbose = true;
    EXPECT_EQ(kMemoRefused, pair.Open());
    EXPECT_EQ(kMemoPath, pair.PathOf(ArchiveFile::kMemo));
    EXPECT_FALSE(pair.table.isOpen);
    std::unique_ptr<MemoStream> stream;
    std::uint32_t block = 0;
    EXPECT_EQ(BeginMemoResult::kCannotOpen, pair.BeginMemo(stream, block));
    EXPECT_EQ(tableBefore, disk.Contents(kTablePath));
    EXPECT_EQ(memoBefore, disk.Contents(kMemoPath));
    EXPECT_EQ(memoExisted, disk.Exists(kMemoPath));
  }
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
    MessageTable run(files, clock, console);
    run.path = kTablePath;
    ASSERT_EQ(kOk, run.Open());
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
    MessageTable real(files, clock, console);
    real.path = "/real/MSG.DBF";
    ASSERT_EQ(kOk, real.Open());
    ASSERT_EQ(kOk, StoreMessageIn(real, {"uno"}, "NOTICIA"));
    ASSERT_EQ(kOk, real.Close());
  }
  files.AddSymbolicLink(kTablePath, "/real/MSG.DBF");
  ASSERT_EQ(kOk, table.Open());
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
  MessageTable linked(files, clock, console);
  linked.path = kTablePath;
  EXPECT_EQ(kMemoRefused, linked.Open());
}

TEST_F(MessageTableTest, AcceptsAHeaderEndedByItsTerminatorAlone) {
  // 257 header bytes: the records start one byte earlier.
  MakeArchive(1);
  std::string shortHeader = Table();
  shortHeader.erase(257, 1);
  shortHeader.replace(8, 2, Bytes("01 01"));
  files.SetContents(kTablePath, shortHeader);
  ASSERT_EQ(kOk, table.Open());
  StoreMessage({"x"});
  ASSERT_EQ(kOk, table.Close());
  EXPECT_EQ(257u + 2 * 209 + 1, Table().size());
  EXPECT_EQ(Bytes("02 00 00 00"), Table().substr(4, 4));
}

}  // namespace
}  // namespace msgdb
