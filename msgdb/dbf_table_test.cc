#include "msgdb/dbf_table.h"

#include <gtest/gtest.h>

#include "msgdb/message_record.h"
#include "msgdb/test_bytes.h"
#include "platform/fixed_clock.h"
#include "platform/memory_file_system.h"

namespace msgdb {
namespace {

constexpr const char* kPath = "T.DBF";

FieldSpec Field(const char* name, char type, std::uint8_t length) {
  FieldSpec field{{}, type, length, 0};
  for (int index = 0; name[index] != '\0'; ++index) field.name[static_cast<std::size_t>(index)] = name[index];
  return field;
}

class DbfTableTest : public ::testing::Test {
 protected:
  // A table of two records, "a1b22" and "c3d44", with the fields N (C 2) and V (C 3).
  void MakeTwoRecordTable() {
    const FieldSpec fields[] = {Field("N", 'C', 2), Field("V", 'C', 3)};
    DbfTable maker(files, clock);
    maker.Create(kPath, 2, fields, CreateMode::kReplace);
    ASSERT_EQ(DbfStatus::kOk, maker.status);
    maker.Append(" a1b22");
    maker.Append(" c3d44");
    maker.Close();
    ASSERT_EQ(DbfStatus::kOk, maker.status);
  }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{{2024, 3, 5}};
  DbfTable table{files, clock};
};

TEST_F(DbfTableTest, TableWithoutMemoFieldHasVersionThree) {
  const FieldSpec fields[] = {Field("N", 'C', 2), Field("V", 'C', 3)};
  table.Create(kPath, 2, fields, CreateMode::kReplace);
  ASSERT_EQ(DbfStatus::kOk, table.status);
  EXPECT_EQ(Bytes("03 7C 03 05 00 00 00 00 62 00 06 00"), files.Contents(kPath).substr(0, 12));  // 98, 6
  EXPECT_EQ(98u, files.Contents(kPath).size());
}

TEST_F(DbfTableTest, ReadsRecordsInOrderUpToThoseItFoundOnOpening) {
  MakeTwoRecordTable();
  table.Open(kPath);
  ASSERT_EQ(DbfStatus::kOk, table.status);
  EXPECT_EQ(2u, table.recordCount);
  EXPECT_EQ(2u, table.fieldCount);
  table.ReadNext();
  ASSERT_EQ(DbfStatus::kOk, table.status);
  EXPECT_EQ(" a1b22", std::string(table.recordBuffer.get(), 6));
  table.Append(" e5f66");  // appended after opening: past dataEnd
  table.GoToRecord(2);
  table.ReadNext();
  EXPECT_EQ(" c3d44", std::string(table.recordBuffer.get(), 6));
  table.ReadNext();
  EXPECT_EQ(DbfStatus::kRefused, table.status);
}

TEST_F(DbfTableTest, ReadNextOnEmptyTableIsRefusedAtOnce) {
  const FieldSpec fields[] = {Field("N", 'C', 2)};
  table.Create(kPath, 1, fields, CreateMode::kReplace);
  table.ReadNext();
  EXPECT_EQ(DbfStatus::kRefused, table.status);
}

TEST_F(DbfTableTest, ReadNextEndsOnRecordsOfNoBytes) {
  // One record of length 0 counted behind a header that claims 256 bytes but is cut at 32.
  files.SetContents(kPath, Bytes("03 7C 03 05 01 00 00 00 00 01 00 00") + Zeros(20));
  table.Open(kPath);
  ASSERT_TRUE(table.isOpen);
  table.LoadDescriptors();
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  table.ReadNext();
  EXPECT_EQ(DbfStatus::kRefused, table.status);
}

TEST_F(DbfTableTest, LoadsDescriptorsFromTheHeader) {
  MakeTwoRecordTable();
  table.Open(kPath);
  table.LoadDescriptors();
  ASSERT_EQ(DbfStatus::kOk, table.status);
  EXPECT_EQ(Field("N", 'C', 2), table.descriptors[0]);
  EXPECT_EQ(Field("V", 'C', 3), table.descriptors[1]);
}

TEST_F(DbfTableTest, GoToRecordRefusesZeroAndPastTheLast) {
  MakeTwoRecordTable();
  table.Open(kPath);
  table.GoToRecord(2);
  ASSERT_EQ(DbfStatus::kOk, table.status);
  for (std::uint32_t number : {0u, 3u}) {
    SCOPED_TRACE(number);
    table.GoToRecord(number);
    EXPECT_EQ(DbfStatus::kRefused, table.status);
    table.ReadNext();  // still at record 2
    EXPECT_EQ(" c3d44", std::string(table.recordBuffer.get(), 6));
    table.GoToRecord(2);
  }
}

TEST_F(DbfTableTest, CreateOnAnOpenTableIsRefused) {
  MakeTwoRecordTable();
  table.Open(kPath);
  const std::string before = files.Contents(kPath);
  const FieldSpec fields[] = {Field("X", 'C', 1)};
  table.Create("OTHER.DBF", 1, fields, CreateMode::kReplace);
  EXPECT_EQ(DbfStatus::kRefused, table.status);
  EXPECT_FALSE(files.Exists("OTHER.DBF"));
  EXPECT_EQ(before, files.Contents(kPath));
}

TEST_F(DbfTableTest, PartialAppendIsTakenBackAndOverwrittenLater) {
  MakeTwoRecordTable();
  table.appendBufferBytes = 0;  // every record written as it comes
  table.Open(kPath);
  files.FailWritesAfter(kPath, 3);
  table.Append(" e5f66");
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  EXPECT_EQ(2u, table.recordCount);
  files.FailWritesAfter(kPath, 1000);
  table.Append(" g7h88");
  ASSERT_EQ(DbfStatus::kOk, table.status);
  table.Close();
  ASSERT_EQ(DbfStatus::kOk, table.status);
  const std::string file = files.Contents(kPath);
  EXPECT_EQ(Bytes("03 00 00 00"), file.substr(4, 4));
  EXPECT_EQ(" g7h88", file.substr(98 + 12, 6));
}

TEST_F(DbfTableTest, FailedHeaderRewriteKeepsTheTableOpenForAnotherTry) {
  MakeTwoRecordTable();
  table.Open(kPath);
  table.Append(" e5f66");
  ASSERT_TRUE(table.WriteAppends());
  files.FailWritesAfter(kPath, 0);
  table.Close();
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  EXPECT_TRUE(table.isOpen);
  files.FailWritesAfter(kPath, 1000);
  table.Close();
  EXPECT_FALSE(table.isOpen);
  EXPECT_EQ(Bytes("03 00 00 00"), files.Contents(kPath).substr(4, 4));
}

TEST_F(DbfTableTest, GatheredAppendsCountOnlyWholeRecordsThatReachedTheFile) {
  MakeTwoRecordTable();
  table.Open(kPath);
  for (const char* record : {" e5f66", " g7h88", " i9j00"}) table.Append(record);
  EXPECT_EQ(DbfStatus::kOk, table.status);
  EXPECT_EQ(111u, files.Contents(kPath).size());  // gathered, not written yet
  EXPECT_EQ(5u, table.recordCount);
  files.FailWritesAfter(kPath, 6 + 6 + 2);  // two whole records and a piece of the third
  EXPECT_FALSE(table.WriteAppends());
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  EXPECT_EQ(4u, table.recordCount);
  files.FailWritesAfter(kPath, 1000);
  table.Close();
  EXPECT_FALSE(table.isOpen);
  const std::string file = files.Contents(kPath);
  EXPECT_EQ(Bytes("04 00 00 00"), file.substr(4, 4));
  EXPECT_EQ(" g7h88", file.substr(98 + 18, 6));
}

TEST_F(DbfTableTest, FailingCloseCountsAsClosed) {
  MakeTwoRecordTable();
  table.Open(kPath);
  files.FailClose(kPath);
  table.Close();
  EXPECT_EQ(DbfStatus::kNoMemory, table.status);
  EXPECT_FALSE(table.isOpen);
}

TEST_F(DbfTableTest, NotOpenTableTouchesNoFile) {
  table.Append(" a1b22");
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  EXPECT_EQ(0u, table.recordCount);
  table.Close();
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  table.Open("MISSING.DBF");
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  EXPECT_FALSE(files.Exists("MISSING.DBF"));
}

TEST_F(DbfTableTest, DestroyingAnOpenTableClosesIt) {
  MakeTwoRecordTable();
  {
    DbfTable open(files, clock);
    open.Open(kPath);
    open.Append(" e5f66");
  }
  const std::string file = files.Contents(kPath);
  EXPECT_EQ(Bytes("03 00 00 00"), file.substr(4, 4));
  EXPECT_EQ('\x1A', file.back());
}

TEST_F(DbfTableTest, CreateIfEmptyTakesOnlyAMissingOrEmptyFile) {
  const FieldSpec fields[] = {Field("N", 'C', 2)};
  files.SetContents(kPath, "not a table");
  table.Create(kPath, 1, fields, CreateMode::kIfEmpty);
  EXPECT_EQ(DbfStatus::kRefused, table.status);
  EXPECT_FALSE(table.isOpen);
  EXPECT_EQ("not a table", files.Contents(kPath));

  files.SetContents(kPath, "");  // left half-made by a program that stopped
  table.Create(kPath, 1, fields, CreateMode::kIfEmpty);
  EXPECT_EQ(DbfStatus::kOk, table.status);
  EXPECT_EQ(66u, files.Contents(kPath).size());
}

// A good table cut at every length, and headers of random bytes: opening, reading and closing
// never crash or read outside their buffers, whatever the header claims.
TEST_F(DbfTableTest, SurvivesCutAndRandomHeaders) {
  MakeTwoRecordTable();
  const std::string good = files.Contents(kPath);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (std::size_t round = 0; round < good.size() + 2000; ++round) {
    std::string contents;
    if (round <= good.size()) {
      contents = good.substr(0, round);
    } else {
      contents.resize(next() % 300);
      for (char& c : contents) c = static_cast<char>(next() >> 24);
    }
    platform::MemoryFileSystem disk;
    disk.SetContents(kPath, contents);
    DbfTable probe(disk, clock);
    probe.Open(kPath);
    if (!probe.isOpen) continue;
    probe.LoadDescriptors();
    for (int read = 0; read < 4 && probe.status == DbfStatus::kOk; ++read) probe.ReadNext();
    probe.CloseUnchanged();
    EXPECT_EQ(contents, disk.Contents(kPath));
  }
}

}  // namespace
}  // namespace msgdb
