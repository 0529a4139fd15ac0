/*
 * Exercises the POSIX file system on the real disk, since locks, links, holes and syncs depend on
 * the kernel. Each test gets its own directory under /tmp, which TearDown deletes with all it
 * holds. The tests act through the file system and the files it opens, then look at the outcome
 * through a second open, a directory listing or stat.
 */
#include "platform/posix_file_system.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/writeback_hints.h"

namespace platform {
namespace {

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/posix_fs_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + directory + "'";
    (void)std::system(command.c_str());
  }
  std::string PathOf(const char* name) { return directory + "/" + name; }
  // Reads at most 4096 bytes, so longer contents come back cut. A file that cannot be opened gives
  // "<missing>", which keeps it apart from an empty one.
  std::string Read(const std::string& path) {
    auto file = files.Open(path, OpenMode::kRead);
    if (!file) return "<missing>";
    std::string contents(4096, '\0');
    contents.resize(static_cast<std::size_t>(file->Read(&contents[0], 4096)));
    return contents;
  }

  // Lists the names in whatever order readdir gives, so callers sort them. Skipping a leading dot
  // drops "." and "..", and hidden files with them.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    for (dirent* entry; listing && (entry = readdir(listing)) != nullptr;) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    if (listing) closedir(listing);
    return names;
  }

  PosixFileSystem files;
  std::string directory;
};

TEST_F(PosixFileSystemTest, WritesSeeksAndReadsBack) {
  auto file = files.Open(PathOf("f"), OpenMode::kCreate);
  ASSERT_TRUE(file);
  EXPECT_EQ(5, file->Write("hello", 5));
  EXPECT_EQ(1, file->Seek(1, SeekFrom::kStart));
  // Overwrites the one byte at offset 1 and leaves the length at 5, which the seek to the end
  // confirms.
  EXPECT_EQ(1, file->Write("E", 1));
  EXPECT_EQ(5, file->Seek(0, SeekFrom::kEnd));
  EXPECT_TRUE(file->Sync());
  EXPECT_TRUE(file->Close());
  EXPECT_EQ("hEllo", Read(PathOf("f")));
  EXPECT_TRUE(files.Exists(PathOf("f")));
  EXPECT_FALSE(files.Exists(directory));  // a directory is no file
  EXPECT_FALSE(files.Open(directory, OpenMode::kRead));
}

TEST_F(PosixFileSystemTest, CreateNewAndRenameNeverReplace) {
  // The returned file is a temporary, closed by its destructor at the end of this statement; an
  // empty "a" stays on disk.
  ASSERT_TRUE(files.Open(PathOf("a"), OpenMode::kCreate));
  auto b = files.Open(PathOf("b"), OpenMode::kCreateNew);
  ASSERT_TRUE(b);
  EXPECT_EQ(1, b->Write("b", 1));
  ASSERT_TRUE(b->Close());
  EXPECT_FALSE(files.Open(PathOf("b"), OpenMode::kCreateNew));
  // The refused rename must leave "a" in place too: the later rename to "c" needs it.
  EXPECT_FALSE(files.Rename(PathOf("a"), PathOf("b")));
  EXPECT_EQ("b", Read(PathOf("b")));
  EXPECT_TRUE(files.Rename(PathOf("a"), PathOf("c")));
  EXPECT_FALSE(files.Exists(PathOf("a")));
  EXPECT_TRUE(files.Remove(PathOf("c")));
  EXPECT_FALSE(files.Remove(PathOf("c")));
  EXPECT_FALSE(files.Open(PathOf("missing"), OpenMode::kReadWrite));
}

TEST_F(PosixFileSystemTest, LockIsExclusiveUntilClose) {
  ASSERT_TRUE(files.Open(PathOf("t"), OpenMode::kCreate));
  // Two opens in one process can contend because the lock belongs to the open file; with locks
  // owned by the process, the second would succeed.
  auto first = files.Open(PathOf("t"), OpenMode::kReadWrite);
  auto second = files.Open(PathOf("t"), OpenMode::kReadWrite);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->LockExclusive(0));
  // Retries about every 20 ms until the 100 ms are over, then fails.
  EXPECT_FALSE(second->LockExclusive(100));
  ASSERT_TRUE(first->Close());
  EXPECT_TRUE(second->LockExclusive(0));
}

TEST_F(PosixFileSystemTest, ReadsWritesAndCutsAtOffsets) {
  auto file = files.Open(PathOf("f"), OpenMode::kCreate);
  ASSERT_TRUE(file);
  EXPECT_EQ(6, file->WriteAt(4, "abcdef", 6));  // a hole of zeros before it
  char buffer[16] = {};
  // Asks for 16 bytes and gets 10: four zeros from the hole, then the six written. The end of the
  // file shortens a read without failing it.
  EXPECT_EQ(10, file->ReadAt(0, buffer, 16));
  // The explicit length is needed, as a string made from the bare literal would end at its first
  // zero.
  EXPECT_EQ(std::string("\0\0\0\0abcdef", 10), std::string(buffer, 10));
  EXPECT_EQ(0, file->Seek(0, SeekFrom::kCurrent));  // neither moved the position
  EXPECT_TRUE(file->Truncate(6));
  EXPECT_EQ(6, file->Seek(0, SeekFrom::kEnd));
  // Reading at the end gives 0, not the -1 of an error.
  EXPECT_EQ(0, file->ReadAt(6, buffer, 16));
}

// Started syncs run beside the writing; Sync, Close and the end of the file wait for them.
TEST_F(PosixFileSystemTest, SyncsStartedWhileWritingAreOverBySyncOrClose) {
  const std::string chunk(4096, 'x');
  auto file = files.Open(PathOf("f"), OpenMode::kCreate);
  ASSERT_TRUE(file);
  WritebackHints* hints = WritebackHintsOf(*file);
  ASSERT_NE(nullptr, hints);
  for (int round = 0; round < 64; ++round) {
    ASSERT_EQ(4096, file->WriteAt(round * 4096, chunk.data(), 4096));
    EXPECT_TRUE(hints->StartWriteback(round * 4096, 4096));
    EXPECT_TRUE(hints->StartSync());
  }
  EXPECT_TRUE(file->Sync());
  EXPECT_TRUE(hints->StartSync());  // a new round of them after a Sync
  EXPECT_EQ(1, file->WriteAt(0, "y", 1));
  EXPECT_TRUE(file->Close());
  // Close set the descriptor to -1, so no new sync thread is started on it.
  EXPECT_FALSE(hints->StartSync());
  // The file holds 64 chunks, but Read stops after 4096 bytes, so this compares the first chunk
  // only, with the "y" put over its first byte.
  EXPECT_EQ('y' + chunk.substr(1, 4095), Read(PathOf("f")));

  auto dropped = files.Open(PathOf("f"), OpenMode::kReadWrite);
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(WritebackHintsOf(*dropped)->StartSync());
  dropped.reset();  // not closed: the file's end waits for its sync
}

TEST_F(PosixFileSystemTest, TellsWhatAPathNamesAndWhereItLeads) {
  ASSERT_TRUE(files.Open(PathOf("f"), OpenMode::kCreate));
  ASSERT_EQ(0, symlink(PathOf("f").c_str(), PathOf("link").c_str()));
  ASSERT_EQ(0, symlink(PathOf("gone").c_str(), PathOf("dangling").c_str()));
  EXPECT_EQ(PathKind::kRegularFile, files.Kind(PathOf("link")));
  EXPECT_EQ(PathKind::kDirectory, files.Kind(directory));
  // Kind follows links, so one whose target does not exist counts as missing.
  EXPECT_EQ(PathKind::kMissing, files.Kind(PathOf("dangling")));
  EXPECT_EQ(PathKind::kOther, files.Kind("/dev/null"));
  char* real = realpath(directory.c_str(), nullptr);  // /tmp may itself be a link
  ASSERT_NE(nullptr, real);
  EXPECT_EQ(std::string(real) + "/f", files.ResolvePath(PathOf("link")));
  free(real);
  EXPECT_EQ("", files.ResolvePath(PathOf("dangling")));
}

TEST_F(PosixFileSystemTest, PlacesANewFileWholeAndNeverOverAnother) {
  // Fixes the umask so that the mode is predictable: 0666 less 022 is 0644. It holds for the whole
  // process, hence the restore below.
  const mode_t mask = umask(022);
  EXPECT_EQ(PlaceResult::kPlaced, files.PlaceNewFile(PathOf("new"), "header"));
  EXPECT_EQ("header", Read(PathOf("new")));
  struct stat info;
  ASSERT_EQ(0, stat(PathOf("new").c_str(), &info));
  EXPECT_EQ(0644u, info.st_mode & 0777);  // as any new file of the user's
  EXPECT_EQ(PlaceResult::kExists, files.PlaceNewFile(PathOf("new"), "other"));
  EXPECT_EQ("header", Read(PathOf("new")));
  ASSERT_EQ(0, symlink(PathOf("gone").c_str(), PathOf("dangling").c_str()));
  EXPECT_EQ(PlaceResult::kExists, files.PlaceNewFile(PathOf("dangling"), "x"));  // a link is something
  // The directory itself is missing, so opening the unnamed file fails with ENOENT; that counts as
  // a failure, and the way through a temporary name is not tried.
  EXPECT_EQ(PlaceResult::kFailed, files.PlaceNewFile(PathOf("missing/new"), "x"));
  umask(mask);
  // A leftover temporary file would show here, since its name begins with that of the target, not
  // with a dot.
  EXPECT_EQ((std::vector<std::string>{"dangling", "new"}), [this] {
    auto names = Names();
    std::sort(names.begin(), names.end());
    return names;
  }());  // nothing else left behind
}

}  // namespace
}  // namespace platform
