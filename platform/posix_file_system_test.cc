#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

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
  std::string Read(const std::string& path) {
    auto file = files.Open(path, OpenMode::kRead);
    if (!file) return "<missing>";
    std::string contents(4096, '\0');
    contents.resize(static_cast<std::size_t>(file->Read(&contents[0], 4096)));
    return contents;
  }

  PosixFileSystem files;
  std::string directory;
};

TEST_F(PosixFileSystemTest, WritesSeeksAndReadsBack) {
  auto file = files.Open(PathOf("f"), OpenMode::kCreate);
  ASSERT_TRUE(file);
  EXPECT_EQ(5, file->Write("hello", 5));
  EXPECT_EQ(1, file->Seek(1, SeekFrom::kStart));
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
  ASSERT_TRUE(files.Open(PathOf("a"), OpenMode::kCreate));
  auto b = files.Open(PathOf("b"), OpenMode::kCreateNew);
  ASSERT_TRUE(b);
  EXPECT_EQ(1, b->Write("b", 1));
  ASSERT_TRUE(b->Close());
  EXPECT_FALSE(files.Open(PathOf("b"), OpenMode::kCreateNew));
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
  auto first = files.Open(PathOf("t"), OpenMode::kReadWrite);
  auto second = files.Open(PathOf("t"), OpenMode::kReadWrite);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->LockExclusive(0));
  EXPECT_FALSE(second->LockExclusive(100));
  ASSERT_TRUE(first->Close());
  EXPECT_TRUE(second->LockExclusive(0));
}

}  // namespace
}  // namespace platform
