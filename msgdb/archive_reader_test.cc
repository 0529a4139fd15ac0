#include "msgdb/archive_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "testing/test_archive.h"
#include "testing/test_bytes.h"

namespace msgdb {

namespace {

// Every archive here is written out by hand from the layout, byte by byte: never by our writer.
constexpr const char* kTablePath = "/data/MSG.DBF";
constexpr const char* kMemoPath = "/data/MSG.DBT";
const ArchiveResult kOk;
const ArchiveResult kTableForeign{ArchiveStatus::kForeign, ArchiveFile::kTable};
const ArchiveResult kMemoForeign{ArchiveStatus::kForeign, ArchiveFile::kMemo};
const ArchiveResult kMemoOutside{ArchiveStatus::kMemoOutside, ArchiveFile::kMemo};
const ArchiveResult kMemoWithoutEnd{ArchiveStatus::kMemoWithoutEnd, ArchiveFile::kMemo};

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A record of the area given, whose TEXT holds `text` right-aligned.
std::string Record(const std::string& area, const std::string& text) {
  return " " + Padded(area, 30) + Padded("Juan", 35) + Padded("2:341/14", 15) + "19940105" + Padded("Todos", 35) +
         Padded("Hola", 75) + std::string(10 - text.size(), ' ') + text;
}

class ArchiveReaderTest : public ::testing::Test {
 protected:
  void SetArchive(const std::string& table, const std::string& memo) {
    files.SetContents(kTablePath, table);
    files.SetContents(kMemoPath, memo);
  }

  // What the reader gives for every record: its bytes and its memo, "-" for none.
  std::vector<std::string> ReadAll(ArchiveReader& source, ArchiveResult* failure = nullptr) {
    std::vector<std::string> read;
    for (std::uint32_t number = 1; number <= source.RecordCount(); ++number) {
      const MessageRecord* record = nullptr;
      std::string body;
      bool hasMemo = false;
      ArchiveResult result = source.ReadRecord(number, record);
      if (result.IsOk()) result = source.ReadMemo(*record, body, hasMemo);
      if (!result.IsOk()) {
        if (failure) *failure = result;
        break;
      }
      read.push_back(std::string(record->bytes.data(), record->bytes.size()));
      read.push_back(hasMemo ? body : "-");
    }
    return read;
  }

  platform::MemoryFileSystem files;
  ArchiveReader reader{files};
};

TEST_F(ArchiveReaderTest, ReadsTheCountedRecordsAndTheirMemosAsStored) {
  const std::string third =
      "a\r\n\r\nb\x1A"
      "c\r\n";                                                       // a lone 0x1A is text
  const std::string fourth = std::string(600 * 1024, 'x') + "\r\n";  // 1201 blocks with its 1A 1A
  SetArchive(TableHeaderBytes(4) + Record("UNO", "1") + Record("DOS", "2") + Record("TRES", "3") +
                 Record("CUATRO", "4") + "\x1A",
             MemoFileBytes(
                 1205, {{1, "uno\r\n\x1A\x1A"}, {2, "\x1A\x1A"}, {3, third + "\x1A\x1A"}, {4, fourth + "\x1A\x1A"}}));
  ASSERT_EQ(kOk, reader.Open(kTablePath));
  ASSERT_EQ(kOk, reader.OpenMemos());
  ASSERT_EQ(4u, reader.RecordCount());
  EXPECT_EQ((std::vector<std::string>{Record("UNO", "1"), "uno\r\n", Record("DOS", "2"), "", Record("TRES", "3"), third,
                                      Record("CUATRO", "4"), fourth}),
            ReadAll(reader));
  const MessageRecord* record = nullptr;
  EXPECT_EQ(ArchiveStatus::kIoError, reader.ReadRecord(0, record).status);
  EXPECT_EQ(ArchiveStatus::kIoError, reader.ReadRecord(5, record).status);
  EXPECT_EQ(nullptr, record);
}

TEST_F(ArchiveReaderTest, RefusesWhatIsNoMessageTable) {
  const std::string good = TableHeaderBytes(1) + Record("NOTICIA", "1") + "\x1A";
  auto with = [&good](std::size_t offset, const std::string& bytes) {
    return good.substr(0, offset) + bytes + good.substr(offset + bytes.size());
  };
  std::string shortTerminator = good;
  shortTerminator.erase(257, 1);  // 0x0D alone ends the descriptors
  shortTerminator[8] = '\x01';
  const struct {
    const char* name;
    std::string table;
    ArchiveStatus status;
  } cases[] = {
      {"the table as written", good, ArchiveStatus::kOk},
      {"descriptors ended by 0x0D alone", shortTerminator, ArchiveStatus::kOk},
      {"without the end-of-file byte", good.substr(0, good.size() - 1), ArchiveStatus::kOk},
      {"empty", "", ArchiveStatus::kForeign},
      {"a header cut short", good.substr(0, 31), ArchiveStatus::kForeign},
      {"no memo file", with(0, Bytes("03")), ArchiveStatus::kForeign},
      {"records of 210 bytes", with(10, Bytes("D2 00")), ArchiveStatus::kForeign},
      {"a header of 290 bytes", with(8, Bytes("22 01")), ArchiveStatus::kForeign},
      {"another field name", with(32, "AREX"), ArchiveStatus::kForeign},
      {"another type", with(32 + 11, "M"), ArchiveStatus::kForeign},
      {"another length", with(32 + 16, Bytes("1F")), ArchiveStatus::kForeign},
      {"decimals", with(32 + 17, Bytes("01")), ArchiveStatus::kForeign},
      {"more records counted than held", with(4, Bytes("02")), ArchiveStatus::kForeign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.SetContents(kTablePath, c.table);
    EXPECT_EQ(c.status, reader.Open(kTablePath).status);
    EXPECT_EQ(c.status == ArchiveStatus::kOk ? 1u : 0u, reader.RecordCount());
  }
  files.Remove(kTablePath);
  EXPECT_EQ((ArchiveResult{ArchiveStatus::kCannotOpen, ArchiveFile::kTable}), reader.Open(kTablePath));
  files.AddDirectory(kTablePath);
  EXPECT_EQ(kTableForeign, reader.Open(kTablePath));
}

TEST_F(ArchiveReaderTest, AGoodTableCutAtEveryLengthIsReadOnlyWhole) {
  const std::string good = TableHeaderBytes(2) + Record("UNO", "") + Record("DOS", "") + "\x1A";
  const std::size_t whole = 258 + 2 * 209;
  for (std::size_t length = 0; length <= good.size(); ++length) {
    SCOPED_TRACE(length);
    files.SetContents(kTablePath, good.substr(0, length));
    ASSERT_EQ(length >= whole ? ArchiveStatus::kOk : ArchiveStatus::kForeign, reader.Open(kTablePath).status);
    if (length >= whole) {
      EXPECT_EQ(4u, ReadAll(reader).size());
    }
  }
}

TEST_F(ArchiveReaderTest, RefusesAMemoFileThatIsNoTables) {
  const std::string table = TableHeaderBytes(1) + Record("NOTICIA", "1") + "\x1A";
  const struct {
    const char* name;
    std::string memo;  // "missing" for none
    ArchiveResult result;
  } cases[] = {
      {"as written", MemoFileBytes(2, {{1, "hola\r\n\x1A\x1A"}}), kOk},
      {"missing", "missing", {ArchiveStatus::kCannotOpen, ArchiveFile::kMemo}},
      {"empty", "", kMemoForeign},
      {"shorter than its header", std::string(100, '\0'), kMemoForeign},
      {"a next free block far past its end", MemoFileBytes(9, {{1, "hola\r\n\x1A\x1A"}}), kMemoForeign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kMemoPath);
    SetArchive(table, c.memo);
    if (c.memo == "missing") files.Remove(kMemoPath);
    ASSERT_EQ(kOk, reader.Open(kTablePath));
    EXPECT_EQ(c.result, reader.OpenMemos());
  }
  // A table without records needs no memo file.
  files.Remove(kMemoPath);
  files.SetContents(kTablePath, TableHeaderBytes(0) + "\x1A");
  ASSERT_EQ(kOk, reader.Open(kTablePath));
  EXPECT_EQ(kOk, reader.OpenMemos());
  files.AddDirectory(kMemoPath);
  files.SetContents(kTablePath, table);
  ASSERT_EQ(kOk, reader.Open(kTablePath));
  EXPECT_EQ(kMemoForeign, reader.OpenMemos());
}

TEST_F(ArchiveReaderTest, NamesTheRecordWhoseMemoIsOutsideOrWithoutEnd) {
  const std::string memo = MemoFileBytes(3, {{1, "uno\r\n\x1A\x1A"}, {2, "sin fin\r\n"}});
  const struct {
    const char* name;
    std::string text;  // TEXT of the second record
    std::string memo;
    ArchiveResult result;
  } cases[] = {
      {"a memo of its own", "1", memo, kOk},
      {"no memo", "", memo, kOk},
      {"block 0, the header", "0", memo, kMemoOutside},
      {"the next free block", "3", memo, kMemoOutside},
      {"past the file", "4000000000", memo, kMemoOutside},
      {"no number", "12ab", memo, kMemoOutside},
      {"a number past 32 bits", "4294967296", memo, kMemoOutside},
      {"a memo without its end", "2", memo, kMemoWithoutEnd},
      // A run that stopped before its commit left a memo, ended, behind the next free block.
      {"an end only past the next free block", "2", memo + std::string(1000, '\0') + "\x1A\x1A", kMemoWithoutEnd},
      {"a lone 0x1A at the end", "2", memo + "\x1A", kMemoWithoutEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetArchive(TableHeaderBytes(2) + Record("UNO", "1") + Record("DOS", c.text) + "\x1A", c.memo);
    ASSERT_EQ(kOk, reader.Open(kTablePath));
    ASSERT_EQ(kOk, reader.OpenMemos());
    ArchiveResult failure;
    const std::vector<std::string> read = ReadAll(reader, &failure);
    EXPECT_EQ(c.result, failure);
    ASSERT_EQ(c.result.IsOk() ? 4u : 2u, read.size());  // the first record is read either way
    EXPECT_EQ("uno\r\n", read[1]);
    if (c.result.IsOk()) {
      EXPECT_EQ(c.text.empty() ? "-" : "uno\r\n", read[3]);
    }
  }
}

// Memos are looked through a window of 256 KiB: an end on either side of its edge, and memos
// longer than it, are read whole.
TEST_F(ArchiveReaderTest, ReadsMemosAcrossTheEdgesOfItsWindow) {
  constexpr std::size_t kWindow = 256 * 1024;
  const std::string lengths[] = {std::string(kWindow - 2, 'a'), std::string(kWindow - 1, 'b'),
                                 std::string(kWindow, 'c'), std::string(3 * kWindow + 7, 'd'),
                                 std::string(kWindow - 1, '\x1A')};
  std::vector<std::pair<std::uint32_t, std::string>> memos;
  std::string table;
  std::uint32_t block = 1;
  for (const std::string& body : lengths) {
    memos.push_back({block, body + "\x1A\x1A"});
    table += Record("NOTICIA", std::to_string(block));
    block += static_cast<std::uint32_t>((body.size() + 2 + 511) / 512);
  }
  SetArchive(TableHeaderBytes(5) + table + "\x1A", MemoFileBytes(block, memos));
  ASSERT_EQ(kOk, reader.Open(kTablePath));
  ASSERT_EQ(kOk, reader.OpenMemos());
  const std::vector<std::string> read = ReadAll(reader);
  ASSERT_EQ(10u, read.size());
  for (int index = 0; index < 4; ++index) EXPECT_EQ(lengths[index], read[2 * index + 1]) << index;
  // A run of 0x1A ends at its first pair.
  EXPECT_EQ("", read[9]);
}

// A writer holds the table's lock and has written a record behind the counted ones, and its memo
// behind the next free block: the reader neither waits nor sees them, and keeps the count it read
// after the writer commits.
TEST_F(ArchiveReaderTest, ReadsTheCountedRecordsWhileAWriterAppends) {
  const std::string counted = Record("UNO", "1") + Record("DOS", "2");
  const std::string third = Record("TRES", "3");
  const std::vector<std::pair<std::uint32_t, std::string>> memos = {
      {1, "uno\r\n\x1A\x1A"}, {2, "dos\r\n\x1A\x1A"}, {3, "tres\r\n\x1A\x1A"}};
  // Behind the end byte, the new record but for its first byte, and an end byte of its own.
  SetArchive(TableHeaderBytes(2) + counted + "\x1A" + third.substr(1) + "\x1A", MemoFileBytes(3, memos));
  files.HoldLockElsewhere(kTablePath);  // the lock is of no matter to a reader
  ASSERT_EQ(kOk, reader.Open(kTablePath));
  ASSERT_EQ(kOk, reader.OpenMemos());
  EXPECT_EQ(2u, reader.RecordCount());
  // The writer commits: the record's first byte, the next free block, the count.
  SetArchive(TableHeaderBytes(3) + counted + third + "\x1A", MemoFileBytes(4, memos));
  const std::vector<std::string> read = ReadAll(reader);
  ASSERT_EQ(4u, read.size());
  EXPECT_EQ("dos\r\n", read[3]);

  ArchiveReader later(files);
  ASSERT_EQ(kOk, later.Open(kTablePath));
  ASSERT_EQ(kOk, later.OpenMemos());
  EXPECT_EQ("tres\r\n", ReadAll(later).back());
}

TEST_F(ArchiveReaderTest, FindsTheMemoFileBesideTheTableALinkNames) {
  SetArchive(TableHeaderBytes(1) + Record("NOTICIA", "1") + "\x1A", MemoFileBytes(2, {{1, "uno\r\n\x1A\x1A"}}));
  files.AddSymbolicLink("/elsewhere/MSG.DBF", kTablePath);
  ASSERT_EQ(kOk, reader.Open("/elsewhere/MSG.DBF"));
  ASSERT_EQ(kOk, reader.OpenMemos());
  EXPECT_EQ(kMemoPath, reader.PathOf(ArchiveFile::kMemo));
  EXPECT_EQ("uno\r\n", ReadAll(reader).back());
}

}  // namespace
}  // namespace msgdb
