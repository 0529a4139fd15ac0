/*
 * Runs the directory maker against the real disk, with a fresh directory under /tmp for each test.
 * SetUp makes it, the tests build paths below it and read modes back with stat, and TearDown
 * removes the whole tree.
 */
#include "platform/posix_directory_maker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

class PosixDirectoryMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/posix_dirs_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + directory + "'";
    (void)std::system(command.c_str());
  }
  // Gives -1 for a missing path or one that is no directory, so comparing with 0700 checks kind
  // and mode at once.
  static int ModeOf(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? static_cast<int>(status.st_mode & 0777) : -1;
  }

  PosixDirectoryMaker directories;
  std::string directory;
};

TEST_F(PosixDirectoryMakerTest, MakesMissingParentsForTheOwnerAlone) {
  const std::string data = directory + "/home/.local/share/snapmsg";
  ASSERT_TRUE(directories.MakeDirectories(data));
  for (const std::string& made : {directory + "/home", directory + "/home/.local", data}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(0700, ModeOf(made));
  }
  EXPECT_TRUE(directories.MakeDirectories(data + "/"));  // there already
  ASSERT_EQ(0, chmod((directory + "/home").c_str(), 0755));
  EXPECT_TRUE(directories.MakeDirectories(directory + "//home/other"));
  EXPECT_EQ(0755, ModeOf(directory + "/home"));  // a directory that was there keeps its mode
}

TEST_F(PosixDirectoryMakerTest, FileInTheWayFails) {
  const std::string file = directory + "/file";
  std::FILE* stream = std::fopen(file.c_str(), "w");
  ASSERT_NE(nullptr, stream);
  std::fclose(stream);
  // mkdir answers EEXIST for the plain file, which passes as "there already"; the closing
  // IsDirectory check is what refuses it.
  EXPECT_FALSE(directories.MakeDirectories(file));
  // Here the file passes as a parent, and mkdir below it fails.
  EXPECT_FALSE(directories.MakeDirectories(file + "/snapmsg"));
  EXPECT_FALSE(directories.MakeDirectories(""));
}

}  // namespace
}  // namespace platform
