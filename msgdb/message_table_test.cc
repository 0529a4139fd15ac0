#include "msgdb/message_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "msgdb/test_bytes.h"
#include "platform/fixed_clock.h"
#include "platform/memory_file_system.h"
#include "platform/recording_console.h"

namespace msgdb {
namespace {

constexpr const char* kTablePath = "/data/MSG.DBF";
constexpr const char* kMemoPath = "/data/MSG.DBT";

class MessageTableTest : public ::testing::Test {
 protected:
  MessageTableTest() { table.path = kTablePath; }

  // A record whose fields name themselves, as a program fills one.
  static MessageRecord SampleRecord(const char* area) {
    MessageRecord record;
    const std::string text = area;
    text.copy(record.Field(kAreaField), text.size());
    std::string("19940105").copy(record.Field(kDateField), 8);
    return record;
  }

  // Stores one message with the body lines given, as both programs do.
  static void StoreMessageIn(MessageTable& target, std::initializer_list<const char*> lines,
                             std::uint32_t* blockOut = nullptr) {
    std::unique_ptr<MemoStream> stream;
    std::uint32_t block = 0;
    ASSERT_EQ(BeginMemoResult::kOk, target.BeginMemo(stream, block));
    for (const char* line : lines) stream->WriteLine(line);
    ASSERT_EQ(EndMemoResult::kOk, target.EndMemo(std::move(stream)));
    MessageRecord record = SampleRecord("NOTICIA");
    record.SetMemoBlock(block);
    ASSERT_EQ(DbfStatus::kOk, target.Append(record));
    ASSERT_TRUE(target.WriteBatch());  // each message on its own, to look at the files after it
    if (blockOut) *blockOut = block;
  }
  void StoreMessage(std::initializer_list<const char*> lines, std::uint32_t* blockOut = nullptr) {
    StoreMessageIn(table, lines, blockOut);
  }

  std::string Table() const { return files.Contents(kTablePath); }
  std::string Memo() const { return files.Contents(kMemoPath); }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{{2024, 3, 5}};
  platform::RecordingConsole console;
  MessageTable table{files, clock, console};
};

TEST_F(MessageTableTest, NewTableHeaderHoldsVersionDateLengthsAndSchema) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  const std::string header = Table();
  ASSERT_EQ(258u, header.size());
  EXPECT_EQ(Bytes("83"           // dBase III with a memo file
                  "7C 03 05"     // last update: year since 1900, month, day
                  "00 00 00 00"  // no records yet
                  "02 01"        // header length 258, low byte first
                  "D1 00") +     // record length 209
                Zeros(20),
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
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  EXPECT_EQ(Bytes("01 00 00 00") + Zeros(508), Memo());  // next free block 1
  ASSERT_EQ(DbfStatus::kOk, table.Close());
  EXPECT_EQ(259u, Table().size());
  EXPECT_EQ('\x1A', Table().back());
  std::uint32_t block = 0;
  MessageTable again(files, clock, console);
  again.path = kTablePath;
  ASSERT_EQ(DbfStatus::kOk, again.Open());
  std::unique_ptr<MemoStream> stream;
  ASSERT_EQ(BeginMemoResult::kOk, again.BeginMemo(stream, block));
  EXPECT_EQ(1u, block);  // the first memo still goes to block 1
  ASSERT_EQ(EndMemoResult::kOk, again.EndMemo(std::move(stream)));
}

TEST_F(MessageTableTest, VerboseOpenPrintsCreatingAndWriting) {
  table.verbose = true;
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  EXPECT_EQ("Creando el fichero /data/MSG.DBF\nEscribiendo el fichero /data/MSG.DBF\n\n", console.Output());
  console.Clear();
  ASSERT_EQ(DbfStatus::kOk, table.Open());  // already open: nothing made, the line again
  EXPECT_EQ("Escribiendo el fichero /data/MSG.DBF\n\n", console.Output());
}

TEST_F(MessageTableTest, EmptyTableFileIsMadeIntoATable) {
  // Another program has just created it, or stopped before writing its header.
  files.SetContents(kTablePath, "");
  table.verbose = true;
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  EXPECT_EQ("Creando el fichero /data/MSG.DBF\nEscribiendo el fichero /data/MSG.DBF\n\n", console.Output());
  EXPECT_EQ(258u, Table().size());
  EXPECT_EQ(512u, Memo().size());
}

TEST_F(MessageTableTest, AppendsRecordsBehindTheCountedOnes) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  StoreMessage({"abcd"});
  ASSERT_EQ(DbfStatus::kOk, table.Close());
  std::string file = Table();
  ASSERT_EQ(258u + 209 + 1, file.size());
  EXPECT_EQ(Bytes("01 00 00 00"), file.substr(4, 4));
  const MessageRecord expected = [] {
    MessageRecord record = SampleRecord("NOTICIA");
    record.SetMemoBlock(1);
    return record;
  }();
  EXPECT_EQ(std::string(expected.bytes.data(), 209), file.substr(258, 209));
  EXPECT_EQ("         1", file.substr(258 + 199, 10));

  // Opened and closed without a message: one more end byte, records and count as they were.
  {
    MessageTable idle(files, clock, console);
    idle.path = kTablePath;
    clock.Set({2025, 12, 31});
    ASSERT_EQ(DbfStatus::kOk, idle.Open());
    ASSERT_EQ(DbfStatus::kOk, idle.Close());
  }
  file = Table();
  EXPECT_EQ(Bytes("7D 0C 1F 01 00 00 00"), file.substr(1, 7));
  EXPECT_EQ(Bytes("1A 1A"), file.substr(467));

  // The next record lands at 258 + 209, over both end bytes.
  MessageTable next(files, clock, console);
  next.path = kTablePath;
  ASSERT_EQ(DbfStatus::kOk, next.Open());
  StoreMessageIn(next, {"x"});
  ASSERT_EQ(DbfStatus::kOk, next.Close());
  file = Table();
  EXPECT_EQ(Bytes("02 00 00 00"), file.substr(4, 4));
  EXPECT_EQ(258u + 2 * 209 + 1, file.size());
  EXPECT_EQ(' ', file[258 + 209]);  // the live flag of record 2, where the end byte was
  EXPECT_EQ('\x1A', file.back());
}

TEST_F(MessageTableTest, MemosStartOnBlockBoundaries) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  std::uint32_t first = 0, second = 0;
  StoreMessage({"abcd"}, &first);
  EXPECT_EQ(1u, first);
  EXPECT_EQ(Bytes("02 00 00 00") + Zeros(508) + "abcd\r\n" + Bytes("1A 1A"), Memo());
  StoreMessage({}, &second);  // an empty body is the end bytes alone
  EXPECT_EQ(2u, second);
  EXPECT_EQ(1026u, Memo().size());
  EXPECT_EQ(Zeros(504) + Bytes("1A 1A"), Memo().substr(520));
  EXPECT_EQ(Bytes("03 00 00 00"), Memo().substr(0, 4));
}

TEST_F(MessageTableTest, MemoEndingOnABoundaryNeedsNoPadding) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  const std::string line(508, 'x');  // 508 + CR LF + 1A 1A fills block 1 exactly
  std::uint32_t block = 0;
  StoreMessage({line.c_str()});
  ASSERT_EQ(1024u, Memo().size());
  EXPECT_EQ(Bytes("02 00 00 00"), Memo().substr(0, 4));
  StoreMessage({"y"}, &block);
  EXPECT_EQ(2u, block);
  EXPECT_EQ(std::string("y\r\n") + Bytes("1A 1A"), Memo().substr(1024));
}

TEST_F(MessageTableTest, MissingOrEmptyMemoFileGetsItsHeaderBlock) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  ASSERT_EQ(DbfStatus::kOk, table.Close());
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "missing" : "empty");
    if (remove) {
      ASSERT_TRUE(files.Remove(kMemoPath));
    } else {
      files.SetContents(kMemoPath, "");
    }
    MessageTable run(files, clock, console);
    run.path = kTablePath;
    ASSERT_EQ(DbfStatus::kOk, run.Open());
    std::uint32_t block = 0;
    StoreMessageIn(run, {"abcd"}, &block);
    EXPECT_EQ(1u, block);
    EXPECT_EQ(Bytes("02 00 00 00") + Zeros(508) + "abcd\r\n" + Bytes("1A 1A"), Memo());
  }
}

TEST_F(MessageTableTest, MemoFileThatCannotBeOpenedGivesNoStream) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  const std::string before = Memo();
  files.FailOpen(kMemoPath);
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 7;
  EXPECT_EQ(BeginMemoResult::kCannotOpen, table.BeginMemo(stream, block));
  EXPECT_FALSE(stream);
  EXPECT_EQ(0u, block);
  EXPECT_EQ(before, Memo());  // never cut: the memos already stored stay
}

TEST_F(MessageTableTest, MessagesGoOutTogetherMemosFirst) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  const std::string emptyTable = Table(), emptyMemo = Memo();
  std::vector<std::uint32_t> blocks;
  for (int index = 0; index < 3; ++index) {
    std::unique_ptr<MemoStream> stream;
    std::uint32_t block = 0;
    ASSERT_EQ(BeginMemoResult::kOk, table.BeginMemo(stream, block));
    stream->WriteLine("abcd");
    ASSERT_EQ(EndMemoResult::kOk, table.EndMemo(std::move(stream)));
    MessageRecord record = SampleRecord("NOTICIA");
    record.SetMemoBlock(block);
    ASSERT_EQ(DbfStatus::kOk, table.Append(record));
    blocks.push_back(block);
  }
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3}), blocks);
  EXPECT_EQ(emptyTable, Table());  // nothing written yet
  EXPECT_EQ(emptyMemo, Memo());
  ASSERT_EQ(DbfStatus::kOk, table.Close());
  EXPECT_EQ(Bytes("04 00 00 00") + Zeros(508) + "abcd\r\n" + Bytes("1A 1A") + Zeros(504) + "abcd\r\n" + Bytes("1A 1A") +
                Zeros(504) + "abcd\r\n" + Bytes("1A 1A"),
            Memo());
  EXPECT_EQ(258u + 3 * 209 + 1, Table().size());
  EXPECT_EQ("         3", Table().substr(258 + 2 * 209 + 199, 10));
}

TEST_F(MessageTableTest, MemoThatFailsToBeWrittenTakesItsRecordAlong) {
  const struct {
    const char* name;
    long budget;  // bytes the memo file takes before the disk is full
  } cases[] = {{"padding", 100}, {"body", 512 + 3}, {"end bytes", 512 + 6 + 1}, {"header", 512 + 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    MessageTable memoTable(disk, clock, console);
    memoTable.path = kTablePath;
    ASSERT_EQ(DbfStatus::kOk, memoTable.Open());
    ASSERT_TRUE(disk.Remove(kMemoPath));
    disk.FailWritesAfter(kMemoPath, c.budget);
    std::unique_ptr<MemoStream> stream;
    std::uint32_t block = 0;
    ASSERT_EQ(BeginMemoResult::kOk, memoTable.BeginMemo(stream, block));
    stream->WriteLine("abcd");
    EXPECT_EQ(EndMemoResult::kOk, memoTable.EndMemo(std::move(stream)));  // still in memory
    MessageRecord record = SampleRecord("NOTICIA");
    record.SetMemoBlock(block);
    ASSERT_EQ(DbfStatus::kOk, memoTable.Append(record));
    EXPECT_EQ(DbfStatus::kIoError, memoTable.Close());
    EXPECT_EQ(kMemoPath, memoTable.FailedPath());
    const std::string file = disk.Contents(kTablePath);
    EXPECT_EQ(Bytes("00 00 00 00"), file.substr(4, 4));  // the record of the lost memo is not counted
    EXPECT_EQ(259u, file.size());
  }
}

TEST_F(MessageTableTest, LongMemoGoesOutInPartsAndAFailureInOneFailsItsEnd) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  ASSERT_EQ(BeginMemoResult::kOk, table.BeginMemo(stream, block));
  const std::string line(998, 'x');
  for (int index = 0; index < 100; ++index) stream->WriteLine(line);  // 100 KB
  EXPECT_GE(Memo().size(), 64u * 1024);                               // the first part is out already
  files.FailWritesAfter(kMemoPath, 0);
  for (int index = 0; index < 100; ++index) stream->WriteLine(line);
  EXPECT_EQ(EndMemoResult::kFailed, table.EndMemo(std::move(stream)));
  EXPECT_EQ(kMemoPath, table.FailedPath());
}

TEST_F(MessageTableTest, CloseMakesTableAndMemoDurable) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  StoreMessage({"abcd"});
  ASSERT_EQ(DbfStatus::kOk, table.Close());
  EXPECT_GE(files.SyncCount(kTablePath), 1);
  EXPECT_GE(files.SyncCount(kMemoPath), 1);
  EXPECT_EQ(0, files.OpenCount(kMemoPath));
  EXPECT_EQ(0, files.OpenCount(kTablePath));

  for (bool withMemo : {false, true}) {
    for (const char* failing : {kTablePath, kMemoPath}) {
      for (bool syncFails : {true, false}) {
        SCOPED_TRACE(std::string(failing) + (syncFails ? " sync" : " close") + (withMemo ? " after a memo" : ""));
        platform::MemoryFileSystem disk;
        MessageTable durable(disk, clock, console);
        durable.path = kTablePath;
        ASSERT_EQ(DbfStatus::kOk, durable.Open());
        if (withMemo) StoreMessageIn(durable, {"abcd"});
        if (syncFails) {
          disk.FailSync(failing);
        } else {
          disk.FailClose(failing);
        }
        EXPECT_NE(DbfStatus::kOk, durable.Close());
      }
    }
  }
}

TEST_F(MessageTableTest, TableLockedByAnotherProgramIsNotOpened) {
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  ASSERT_EQ(DbfStatus::kOk, table.Close());
  const std::string before = Table();
  files.HoldLockElsewhere(kTablePath);
  MessageTable second(files, clock, console);
  second.path = kTablePath;
  EXPECT_EQ(DbfStatus::kIoError, second.Open());
  std::unique_ptr<MemoStream> stream;
  std::uint32_t block = 0;
  EXPECT_EQ(BeginMemoResult::kCannotOpen, second.BeginMemo(stream, block));  // no memo without the lock
  EXPECT_EQ(DbfStatus::kIoError, second.Close());
  EXPECT_EQ(before, Table());
}

// Header bytes of a message table; tests below damage one thing each.
std::string GoodTable(int records) {
  platform::MemoryFileSystem disk;
  platform::FixedClock day{{2024, 3, 5}};
  platform::RecordingConsole quiet;
  MessageTable maker(disk, day, quiet);
  maker.path = kTablePath;
  EXPECT_EQ(DbfStatus::kOk, maker.Open());
  MessageRecord record;
  for (int index = 0; index < records; ++index) EXPECT_EQ(DbfStatus::kOk, maker.Append(record));
  EXPECT_EQ(DbfStatus::kOk, maker.Close());
  return disk.Contents(kTablePath);
}

TEST_F(MessageTableTest, RefusesForeignOrDamagedTablesAndLeavesThemAlone) {
  const std::string good = GoodTable(2);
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
      {"header cut off", good.substr(0, 100)},
      {"more records counted", with(4, Bytes("09 00 00 00"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kTablePath, c.contents);
    MessageTable foreign(disk, clock, console);
    foreign.path = kTablePath;
    EXPECT_EQ(DbfStatus::kIoError, foreign.Open());
    EXPECT_FALSE(foreign.table.isOpen);
    (void)foreign.Close();
    EXPECT_EQ(c.contents, disk.Contents(kTablePath));
    EXPECT_FALSE(disk.Exists(kMemoPath));
  }
}

TEST_F(MessageTableTest, AcceptsAHeaderEndedByItsTerminatorAlone) {
  // 257 header bytes: the records start one byte earlier.
  std::string short_header = GoodTable(1);
  short_header.erase(257, 1);
  short_header.replace(8, 2, Bytes("01 01"));
  files.SetContents(kTablePath, short_header);
  ASSERT_EQ(DbfStatus::kOk, table.Open());
  StoreMessage({"x"});
  ASSERT_EQ(DbfStatus::kOk, table.Close());
  EXPECT_EQ(257u + 2 * 209 + 1, Table().size());
  EXPECT_EQ(Bytes("02 00 00 00"), Table().substr(4, 4));
}

}  // namespace
}  // namespace msgdb
