#include "msgdb/dbf_table.h"

#include <gtest/gtest.h>

#include "msgdb/dbf_format.h"
#include "msgdb/message_record.h"
#include "testing/test_bytes.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"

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
    maker.Create(kPath, 2, fields);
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
  table.Create(kPath, 2, fields);
  ASSERT_EQ(DbfStatus::kOk, table.status);
  EXPECT_TRUE(table.isOpen);
  EXPECT_EQ(Bytes("03 7C 03 05 00 00 00 00 62 00 06 00"), files.Contents(kPath).substr(0, 12));  // 98, 6
  EXPECT_EQ(Bytes("01"), files.Contents(kPath).substr(29, 1));                                   // code page 437
  EXPECT_EQ(98u, files.Contents(kPath).size());
}

TEST_F(DbfTableTest, CreateNeverReplacesWhatIsThere) {
  const FieldSpec fields[] = {Field("N", 'C', 2)};
  files.SetContents(kPath, "not a table");
  table.Create(kPath, 1, fields);
  EXPECT_EQ(DbfStatus::kRefused, table.status);  // another program's, say: the caller opens it instead
  EXPECT_FALSE(table.isOpen);
  EXPECT_EQ("not a table", files.Contents(kPath));
  files.FailCreate("NEW.DBF");
  table.Create("NEW.DBF", 1, fields);
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  EXPECT_FALSE(files.Exists("NEW.DBF"));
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
  table.Create(kPath, 1, fields);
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
  table.Create("OTHER.DBF", 1, fields);
  EXPECT_EQ(DbfStatus::kRefused, table.status);
  EXPECT_FALSE(files.Exists("OTHER.DBF"));
  EXPECT_EQ(before, files.Contents(kPath));
}

TEST_F(DbfTableTest, PartialAppendIsNotCountedAndTheNextGoesOverIt) {
  MakeTwoRecordTable();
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
  EXPECT_EQ(Bytes("03 00 00 00"), files.Contents(kPath).substr(4, 4));
  EXPECT_EQ(std::string(" g7h88") + Bytes("1A"), files.Contents(kPath).substr(98 + 12));
}

TEST_F(DbfTableTest, RecordsAppendedTogetherCountOnlyWholeOnesThatReachedTheFile) {
  MakeTwoRecordTable();
  table.Open(kPath);
  files.FailWritesAfter(kPath, 6 + 6 + 2);  // two whole records and a piece of the third
  table.AppendRecords(" e5f66 g7h88 i9j00", 3);
  EXPECT_EQ(DbfStatus::kIoError, table.status);
  EXPECT_EQ(4u, table.recordCount);
  files.FailWritesAfter(kPath, 1000);
  table.Close();
  EXPECT_EQ(DbfStatus::kOk, table.status);
  // The piece is cut off: the file ends with the end byte behind the last counted record.
  EXPECT_EQ(Bytes("04 00 00 00"), files.Contents(kPath).substr(4, 4));
  EXPECT_EQ(std::string(" g7h88") + Bytes("1A"), files.Contents(kPath).substr(98 + 18));
}

TEST_F(DbfTableTest, CloseCountsOnlyRecordsMadeDurableFirst) {
  MakeTwoRecordTable();
  const std::string before = files.Contents(kPath);
  const struct {
    const char* name;
    void (*damage)(platform::MemoryFileSystem&);
    DbfStatus status;
    const char* count;  // the header's count afterwards
  } cases[] = {
      {"the records cannot be made durable", [](platform::MemoryFileSystem& disk) { disk.FailSync(kPath); },
       DbfStatus::kIoError, "02 00 00 00"},
      {"the header cannot be written",
       [](platform::MemoryFileSystem& disk) { disk.FailWritesAfter(kPath, 1); },  // the end byte only
       DbfStatus::kIoError, "02 00 00 00"},
      {"closing fails", [](platform::MemoryFileSystem& disk) { disk.FailClose(kPath); }, DbfStatus::kNoMemory,
       "03 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kPath, before);
    DbfTable closing(disk, clock);
    closing.Open(kPath);
    closing.Append(" e5f66");
    ASSERT_EQ(DbfStatus::kOk, closing.status);
    c.damage(disk);
    closing.Close();
    EXPECT_EQ(c.status, closing.status);
    EXPECT_FALSE(closing.isOpen);
    const std::string file = disk.Contents(kPath);
    EXPECT_EQ(Bytes(c.count), file.substr(4, 4));
    // Whatever failed, the file ends right behind the records it counts, and readers agree on them.
    const std::size_t end = 98u + 6 * GetUint32(file.data() + 4);
    EXPECT_EQ(end + (file.back() == '\x1A' ? 1 : 0), file.size());
  }
}

// Until Close, the end byte stays right behind the counted records and the new ones lie behind it,
// the first without its first byte; Close puts that byte over the end byte once they are durable.
TEST_F(DbfTableTest, AppendedRecordsWaitBehindTheEndByteUntilClose) {
  MakeTwoRecordTable();
  const int syncsBefore = files.SyncCount(kPath);
  table.Open(kPath);
  table.Append(" e5f66");
  table.Append(" g7h88");
  ASSERT_EQ(DbfStatus::kOk, table.status);
  std::string file = files.Contents(kPath);
  EXPECT_EQ(Bytes("02 00 00 00"), file.substr(4, 4));
  EXPECT_EQ(std::string(" a1b22 c3d44") + Bytes("1A") + "e5f66 g7h88", file.substr(98));
  table.Close();
  ASSERT_EQ(DbfStatus::kOk, table.status);
  file = files.Contents(kPath);
  EXPECT_EQ(Bytes("04 00 00 00"), file.substr(4, 4));
  EXPECT_EQ(std::string(" a1b22 c3d44 e5f66 g7h88") + Bytes("1A"), file.substr(98));
  // The end byte, the records behind it, their first byte, the count: each made durable in turn.
  EXPECT_EQ(syncsBefore + 4, files.SyncCount(kPath));
}

// A table just made has no end byte: it is written, and made durable, before the first record goes
// behind it.
TEST_F(DbfTableTest, ANewTableGetsItsEndByteBeforeItsFirstRecord) {
  const FieldSpec fields[] = {Field("N", 'C', 2), Field("V", 'C', 3)};
  table.Create(kPath, 2, fields);
  ASSERT_EQ(98u, files.Contents(kPath).size());
  table.Append(" a1b22");
  ASSERT_EQ(DbfStatus::kOk, table.status);
  EXPECT_EQ(Bytes("1A") + "a1b22", files.Contents(kPath).substr(98));
  EXPECT_EQ(1, files.SyncCount(kPath));
}

TEST_F(DbfTableTest, PowerCutDuringCloseLeavesTheOldCountOrTheNewWithItsRecords) {
  MakeTwoRecordTable();
  const std::string before = files.Contents(kPath);
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    // Of the writes that were not made durable, the disk keeps none, all, every other one, or the others.
    for (int pattern = 0; pattern < 4; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << ", pattern " << pattern);
      platform::MemoryFileSystem disk;
      disk.SetContents(kPath, before);
      {
        DbfTable closing(disk, clock);
        closing.Open(kPath);
        disk.CutPowerAt(disk.DiskOperations() + cut);
        closing.Append(" e5f66");
        closing.Append(" g7h88");
        closing.Close();
      }
      ranToTheEnd = !disk.PowerIsOff();
      disk.RestorePower([pattern](int change) { return pattern == 1 || (pattern > 1 && change % 2 == pattern - 2); });
      const std::string file = disk.Contents(kPath);
      const std::uint32_t count = GetUint32(file.data() + 4);
      ASSERT_TRUE(count == 2 || count == 4) << count;
      ASSERT_GE(file.size(), 98u + 6 * count);
      EXPECT_EQ(std::string(" a1b22 c3d44 e5f66 g7h88").substr(0, 6 * count), file.substr(98, 6 * count));
    }
  }
}

// The same on a disk that writes 4 bytes at a time, a piece of a record: whatever it keeps of the
// writes not made durable, a reader that reads records up to the end byte or the end of the file,
// as python3-dbfread does, finds the old records or all of them, each whole.
TEST_F(DbfTableTest, PowerCutWithTornWritesShowsEndByteReadersWholeRecords) {
  MakeTwoRecordTable();
  const std::string before = files.Contents(kPath);
  const std::string records = " a1b22 c3d44 e5f66 g7h88 i9j00";
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    for (int pattern = 0; pattern < 4; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << ", pattern " << pattern);
      platform::MemoryFileSystem disk;
      disk.SetContents(kPath, before);
      disk.TearWritesInto(4);
      {
        DbfTable closing(disk, clock);
        closing.Open(kPath);
        disk.CutPowerAt(disk.DiskOperations() + cut);
        closing.AppendRecords(" e5f66 g7h88 i9j00", 3);
        closing.Close();
      }
      ranToTheEnd = !disk.PowerIsOff();
      disk.RestorePower([pattern](int piece) { return pattern == 1 || (pattern > 1 && piece % 2 == pattern - 2); });
      const std::string file = disk.Contents(kPath);
      const std::uint32_t count = GetUint32(file.data() + 4);
      ASSERT_TRUE(count == 2 || count == 5) << count;
      EXPECT_EQ(records.substr(0, 6 * count), file.substr(98, 6 * count));
      std::string found;  // what such a reader finds, record after record
      for (std::size_t at = 98; at < file.size() && file[at] != '\x1A'; at += 6) found += file.substr(at, 6);
      EXPECT_TRUE(found == records.substr(0, 12) || found == records) << found;
    }
  }
}

TEST_F(DbfTableTest, DropUncountedCutsWhatAStoppedRunLeftBehind) {
  MakeTwoRecordTable();
  const std::string closed = files.Contents(kPath);  // 98 + 2 * 6 + the end byte
  const struct {
    const char* name;
    std::string contents;
    std::size_t size;
  } cases[] = {
      {"closed cleanly", closed, closed.size()},
      {"records written over the end byte", closed.substr(0, 110) + " e5f66 g7", 110},
      {"an end byte behind records that were never counted", closed + " e5f66" + Bytes("1A"), 110},
      {"no end byte", closed.substr(0, 110), 110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kPath, c.contents);
    DbfTable opened(disk, clock);
    opened.Open(kPath);
    opened.DropUncounted();
    EXPECT_EQ(DbfStatus::kOk, opened.status);
    EXPECT_EQ(c.contents.substr(0, c.size), disk.Contents(kPath));
  }
}

TEST_F(DbfTableTest, OpenCompletingFinishesAnInterruptedCreation) {
  const FieldSpec fields[] = {Field("N", 'C', 2), Field("V", 'C', 3)};
  DbfTable maker(files, clock);
  maker.Create(kPath, 2, fields);
  maker.CloseRefused();  // the table as Create wrote it, nothing more
  const std::string header = files.Contents(kPath);
  ASSERT_EQ(98u, header.size());
  std::string olderHeader = header;
  olderHeader.replace(1, 3, Bytes("5F 0C 1F"));  // made on 31 December 1995
  olderHeader[29] = '\0';                        // before the code page was written
  const struct {
    const char* name;
    std::string contents;
    bool completed;
  } cases[] = {
      {"empty", "", true},
      {"one byte", header.substr(0, 1), true},
      {"the file header alone", header.substr(0, 32), true},
      {"cut in a descriptor, another date, no code page", olderHeader.substr(0, 70), true},
      {"all but the last byte", header.substr(0, 97), true},
      {"another table's start", Bytes("03 7C 03 05 01 00 00 00"), false},  // counts a record
      {"text", "hello", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kPath, c.contents);
    DbfTable opened(disk, clock);
    opened.OpenCompleting(kPath, 2, fields);
    EXPECT_EQ(c.completed, opened.completedCreation);
    if (c.completed) {
      EXPECT_EQ(DbfStatus::kOk, opened.status);
      EXPECT_EQ(header, disk.Contents(kPath));
      EXPECT_EQ(1, disk.SyncCount(kPath));
    } else {
      EXPECT_EQ(c.contents, disk.Contents(kPath));
    }
  }
}

TEST_F(DbfTableTest, CloseMarksTheCodePageOnlyWhereTheHeaderHadNone) {
  MakeTwoRecordTable();
  const std::string good = files.Contents(kPath);
  for (const char* mark : {"00", "57", "01"}) {
    SCOPED_TRACE(mark);
    std::string old = good;
    old.replace(29, 1, Bytes(mark));
    files.SetContents(kPath, old);
    table.Open(kPath);
    table.Close();
    ASSERT_EQ(DbfStatus::kOk, table.status);
    EXPECT_EQ(Bytes(std::string(mark) == "57" ? "57" : "01"), files.Contents(kPath).substr(29, 1));
  }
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
    probe.CloseRefused();
    EXPECT_EQ(contents, disk.Contents(kPath));
  }
}

}  // namespace
}  // namespace msgdb
