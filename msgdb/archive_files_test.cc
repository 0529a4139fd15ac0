/*
 * Checks the path, opening and memo-bound rules with tables of cases. The first two tests set up
 * an in-memory file system; the last passes plain numbers and needs no file. Each loop traces its
 * row, so a failure names the case that broke.
 */
#include "msgdb/archive_files.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"

namespace msgdb {
namespace {

TEST(ArchiveFilesTest, TheMemoFileLiesBesideTheFileTheTableIs) {
  platform::MemoryFileSystem files;
  files.SetContents("/real/MSG.DBF", "table");
  // Only the real path has contents, so the second case passes only if the link is resolved; /new
  // and /lower hold nothing and keep their own directories.
  files.AddSymbolicLink("/link/MSG.DBF", "/real/MSG.DBF");
  const struct {
    const char* table;
    const char* memo;
  } cases[] = {
      {"/real/MSG.DBF", "/real/MSG.DBT"},
      {"/link/MSG.DBF", "/real/MSG.DBT"},    // the link followed
      {"/new/MSG.DBF", "/new/MSG.DBT"},      // nothing there yet
      {"/lower/msg.dbf", "/lower/msg.dbT"},  // the last character, whatever its case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(c.memo, MemoPathFor(files, c.table));
  }
}

TEST(ArchiveFilesTest, OnlyRegularFilesOpenAsFilesOfTheArchive) {
  platform::MemoryFileSystem files;
  files.SetContents("/a/FILE", "bytes");
  files.SetContents("/a/LOCKED", "bytes");
  // The path is still a regular file, which separates kCannotOpen from kMissing although both give
  // the same ArchiveStatus.
  files.FailOpen("/a/LOCKED");
  files.AddDirectory("/a/DIR");
  const struct {
    const char* path;
    OpenedFile opened;
    ArchiveStatus status;  // as a result of the archive
  } cases[] = {
      {"/a/FILE", OpenedFile::kOpened, ArchiveStatus::kOk},
      {"/a/MISSING", OpenedFile::kMissing, ArchiveStatus::kCannotOpen},
      {"/a/DIR", OpenedFile::kNotAFile, ArchiveStatus::kForeign},
      {"/a/LOCKED", OpenedFile::kCannotOpen, ArchiveStatus::kCannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh handle for each row, so none carries over from an earlier one.
    std::unique_ptr<platform::File> file;
    const OpenedFile opened = OpenArchiveFile(files, c.path, platform::OpenMode::kRead, file);
    EXPECT_EQ(c.opened, opened);
    EXPECT_EQ(c.opened == OpenedFile::kOpened, file != nullptr);
    EXPECT_EQ(c.status, StatusOf(opened));
  }
}

TEST(ArchiveFilesTest, AMemoFileBelongsToItsTableByItsHeaderAndItsMemos) {
  // 1030 bytes cover 3 blocks, so a next free block of 4 passes and 5 does not.
  const struct {
    const char* name;
    std::int64_t size;
    std::uint32_t nextFree;
    bool isHeader;
  } headers[] = {
      {"a header block alone, next free block 1", 512, 1, true},
      {"two memos, the last one cut at 1030", 1030, 3, true},
      {"one block past the end", 1030, 4, true},
      {"two blocks past the end", 1030, 5, false},
      {"next free block 0", 1030, 0, true},  // a header, but of no memo: the table's check refuses it
      {"cut inside its header", 511, 1, false},
      {"empty", 0, 0, false},
      {"a foreign file's first bytes", 2000, 0x78787878, false},
  };
  for (const auto& c : headers) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.isHeader, IsMemoFileHeader(c.size, c.nextFree));
  }
  // Both upper bounds are strict. In the last row block 2 starts at 2 * 512 = 1024, the file's
  // size, so it has no byte there; in the first, block 1 starts at 512, inside 600.
  const struct {
    const char* name;
    std::uint32_t block;
    std::uint32_t nextFree;
    std::int64_t size;
    bool inUse;
  } memos[] = {
      {"the first memo", 1, 2, 600, true},
      {"the last memo before the next free block", 2, 3, 1030, true},
      {"block 0, the header", 0, 3, 1030, false},
      {"the next free block", 3, 3, 1030, false},
      {"before the next free block, past the end", 3, 4, 1200, false},
      {"before the next free block, starting at the end", 2, 4, 1024, false},
  };
  for (const auto& c : memos) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.inUse, IsMemoInUse(c.block, c.nextFree, c.size));
  }
}

}  // namespace
}  // namespace msgdb
