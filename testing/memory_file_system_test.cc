#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/writeback_hints.h"

namespace platform {
namespace {

// The power cut of the twin is what every crash test of the programs stands on: what it keeps must
// be what a disk may keep, no more and no less.
TEST(MemoryFileSystemTest, PowerCutKeepsTheSyncedBytesAndTheChosenLaterOnes) {
  const struct {
    const char* name;
    bool keepFirst, keepSecond;
    std::string expected;
  } cases[] = {
      {"neither", false, false, "synced"},
      {"both", true, true, "SYNced!"},
      {"the write over the synced bytes only", true, false, "SYNced"},
      {"the appended bytes only", false, true, "synced!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    auto file = files.Open("F", OpenMode::kCreateNew);
    ASSERT_EQ(6, file->Write("synced", 6));
    ASSERT_TRUE(file->Sync());
    ASSERT_EQ(3, file->WriteAt(0, "SYN", 3));
    ASSERT_EQ(1, file->WriteAt(6, "!", 1));
    EXPECT_EQ("SYNced!", files.Contents("F"));
    files.CutPowerAt(files.DiskOperations());
    EXPECT_EQ(-1, file->Write("lost", 4));  // the power is off: nothing reaches the disk
    EXPECT_FALSE(file->Sync());
    files.RestorePower([&c](int change) { return change == 0 ? c.keepFirst : c.keepSecond; });
    EXPECT_EQ(c.expected, files.Contents("F"));
    EXPECT_EQ(-1, file->Write("late", 4));  // the file open before the cut reaches nothing
    EXPECT_EQ(c.expected, files.Contents("F"));
  }
}

// Torn into pages, a write that spans three of them may reach the disk in any part: here the
// write of 8200 bytes from 4090 touches the pages from 4090, 4096 and 8192 (and 12288).
TEST(MemoryFileSystemTest, TornWritesReachTheDiskPageByPage) {
  const struct {
    const char* name;
    std::vector<bool> keep;  // the pieces 4090..4095, 4096..8191, 8192..12287, 12288..12289
    std::string expected;    // the bytes from 4090 on
  } cases[] = {
      {"none", {false, false, false, false}, std::string(6, 'o')},
      {"all", {true, true, true, true}, std::string(8200, 'n')},
      {"the first page only", {true, false, false, false}, std::string(6, 'n')},
      {"the middle page only", {false, true, false, false}, std::string(6, 'o') + std::string(4096, 'n')},
      {"the last two pages only",
       {false, false, true, true},
       std::string(6, 'o') + std::string(4096, '\0') + std::string(4098, 'n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.SetContents("F", std::string(4096, 'o'));
    files.TearWritesInto(4096);
    auto file = files.Open("F", OpenMode::kReadWrite);
    ASSERT_EQ(8200, file->WriteAt(4090, std::string(8200, 'n').data(), 8200));
    files.CutPowerAt(files.DiskOperations());
    files.RestorePower([&c](int piece) { return c.keep.at(static_cast<std::size_t>(piece)); });
    EXPECT_EQ(std::string(4090, 'o') + c.expected, files.Contents("F"));
  }
}

TEST(MemoryFileSystemTest, FilesTakeTheSpeedHintsAndCountThem) {
  MemoryFileSystem files;
  auto file = files.Open("F", OpenMode::kCreateNew);
  WritebackHints* hints = WritebackHintsOf(*file);
  ASSERT_NE(nullptr, hints);
  EXPECT_TRUE(hints->StartWriteback(0, 100));
  EXPECT_TRUE(hints->StartWriteback(100, 28));
  EXPECT_TRUE(hints->StartSync());
  EXPECT_EQ(128, files.WritebackBytes("F"));
  EXPECT_EQ(1, files.SyncsStarted("F"));
  EXPECT_EQ(0, files.SyncCount("F"));  // nothing of it is a sync
}

TEST(MemoryFileSystemTest, PowerCutTakesNamesThatWereNeverMadeDurable) {
  MemoryFileSystem files;
  ASSERT_TRUE(files.Open("CREATED", OpenMode::kCreateNew));
  ASSERT_EQ(PlaceResult::kPlaced, files.PlaceNewFile("PLACED", "whole"));
  auto synced = files.Open("SYNCED", OpenMode::kCreateNew);
  ASSERT_TRUE(synced->Sync());
  auto cut = files.Open("PLACED", OpenMode::kReadWrite);
  ASSERT_TRUE(cut->Truncate(2));
  files.CutPowerAt(files.DiskOperations());
  files.RestorePower([](int) { return false; });
  EXPECT_FALSE(files.Exists("CREATED"));
  EXPECT_TRUE(files.Exists("SYNCED"));
  EXPECT_EQ("whole", files.Contents("PLACED"));  // the cut was never made durable
}

TEST(MemoryFileSystemTest, FollowsLinksAndKnowsDirectories) {
  MemoryFileSystem files;
  files.SetContents("/real/T", "table");
  files.AddSymbolicLink("/link/T", "/real/T");
  files.AddDirectory("/dir");
  EXPECT_EQ("table", files.Contents("/link/T"));
  EXPECT_EQ("/real/T", files.ResolvePath("/link/T"));
  EXPECT_EQ(PathKind::kRegularFile, files.Kind("/link/T"));
  EXPECT_EQ(PathKind::kDirectory, files.Kind("/dir"));
  EXPECT_EQ(PathKind::kMissing, files.Kind("/nothing"));
  EXPECT_FALSE(files.Open("/dir", OpenMode::kRead));
  EXPECT_EQ(PlaceResult::kExists, files.PlaceNewFile("/link/T", "x"));
  EXPECT_EQ(PlaceResult::kExists, files.PlaceNewFile("/dir", "x"));
  files.FailCreate("/new");
  EXPECT_EQ(PlaceResult::kFailed, files.PlaceNewFile("/new", "x"));
}

TEST(MemoryFileSystemTest, GrowthLimitLetsWritesOverTheFileThrough) {
  MemoryFileSystem files;
  files.SetContents("F", "0123456789");
  files.LimitGrowth("F", 2);
  auto file = files.Open("F", OpenMode::kReadWrite);
  EXPECT_EQ(4, file->WriteAt(8, "abcd", 4));  // two over the end of the file, two more it may grow
  EXPECT_EQ(-1, file->WriteAt(12, "e", 1));
  EXPECT_EQ(3, file->WriteAt(0, "xyz", 3));
  EXPECT_EQ("xyz34567abcd", files.Contents("F"));
}

// Each failure switch fails the step it names and leaves the file as it was.
TEST(MemoryFileSystemTest, EachFailureSwitchFailsItsOwnStep) {
  const struct {
    const char* name;
    void (*fail)(MemoryFileSystem&);
    bool (*step)(MemoryFileSystem&);  // true when the step succeeded
  } cases[] = {
      {"open", [](MemoryFileSystem& f) { f.FailOpen("F"); },
       [](MemoryFileSystem& f) { return f.Open("F", OpenMode::kRead) != nullptr; }},
      {"create", [](MemoryFileSystem& f) { f.FailCreate("F"); },
       [](MemoryFileSystem& f) { return f.Open("F", OpenMode::kCreate) != nullptr; }},
      {"write", [](MemoryFileSystem& f) { f.FailWritesAfter("F", 0); },
       [](MemoryFileSystem& f) { return f.Open("F", OpenMode::kReadWrite)->Write("x", 1) == 1; }},
      {"read", [](MemoryFileSystem& f) { f.FailReadsAfter("F", 0); },
       [](MemoryFileSystem& f) {
         char c;
         return f.Open("F", OpenMode::kRead)->Read(&c, 1) == 1;
       }},
      {"cut", [](MemoryFileSystem& f) { f.FailTruncate("F"); },
       [](MemoryFileSystem& f) { return f.Open("F", OpenMode::kReadWrite)->Truncate(1); }},
      {"sync", [](MemoryFileSystem& f) { f.FailSync("F"); },
       [](MemoryFileSystem& f) { return f.Open("F", OpenMode::kReadWrite)->Sync(); }},
      {"close", [](MemoryFileSystem& f) { f.FailClose("F"); },
       [](MemoryFileSystem& f) { return f.Open("F", OpenMode::kReadWrite)->Close(); }},
      {"lock", [](MemoryFileSystem& f) { f.HoldLockElsewhere("F"); },
       [](MemoryFileSystem& f) { return f.Open("F", OpenMode::kReadWrite)->LockExclusive(0); }},
      {"rename", [](MemoryFileSystem& f) { f.FailRename("F"); },
       [](MemoryFileSystem& f) { return f.Rename("F", "G"); }},
      {"remove", [](MemoryFileSystem& f) { f.FailRemove("F"); }, [](MemoryFileSystem& f) { return f.Remove("F"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.SetContents("F", "content");
    c.fail(files);
    EXPECT_FALSE(c.step(files));
    EXPECT_EQ("content", files.Contents("F"));
    // Without the switch the same step succeeds.
    MemoryFileSystem same;
    same.SetContents("F", "content");
    EXPECT_TRUE(c.step(same));
  }
}

}  // namespace
}  // namespace platform
