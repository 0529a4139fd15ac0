/*
 * Checks the noted reasons from two sides. The first test makes PosixFileSystem and
 * PosixDirectoryMaker fail inside a fresh temporary directory and compares the reason with the
 * system's own text. The second uses MemoryFileSystem, with fixed English texts, to show that a
 * success leaves the reason alone and that threads do not share it.
 */
#include "platform/failure_reason.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/posix_directory_maker.h"
#include "platform/posix_file_system.h"
#include "testing/memory_file_system.h"

namespace platform {
namespace {

// The backend notes the system's words for the error that stopped it, in the user's language.
TEST(FailureReasonTest, TheRealDiskTellsWhyItFailed) {
  char pattern[] = "/tmp/failure-reason-XXXXXX";
  // mkdtemp writes the name it made over the X's, so the pattern must be a writable array.
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string directory = pattern;
  PosixFileSystem files;
  const struct {
    const char* name;
    std::function<bool()> fails;
    int errorNumber;
  } cases[] = {
      {"a missing file", [&] { return files.Open(directory + "/missing", OpenMode::kRead) == nullptr; }, ENOENT},
      {"a directory", [&] { return files.Open(directory, OpenMode::kRead) == nullptr; }, EISDIR},
      {"a file in a missing directory",
       [&] { return files.Open(directory + "/none/MSG.DBF", OpenMode::kCreateNew) == nullptr; }, ENOENT},
      {"removing what is not there", [&] { return !files.Remove(directory + "/missing"); }, ENOENT},
      {"a directory under a file",
       [&] {
         (void)files.PlaceNewFile(directory + "/plain", "x");
         PosixDirectoryMaker directories;
         return !directories.MakeDirectories(directory + "/plain/archive");
       },
       ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases expect the same ENOENT text, so a reason left by the one before could pass for
    // this one.
    NoteFailureReason("");
    ASSERT_TRUE(c.fails());
    // Going through SystemErrorText keeps the comparison true in whatever language the messages
    // come.
    EXPECT_EQ(SystemErrorText(c.errorNumber), LastFailureReason());
  }
  (void)files.Remove(directory + "/plain");
  (void)rmdir(directory.c_str());
}

TEST(FailureReasonTest, EachThreadKeepsItsOwnAndSuccessLeavesIt) {
  MemoryFileSystem files;
  NoteFailureReason("");
  EXPECT_EQ(nullptr, files.Open("/missing", OpenMode::kRead));
  EXPECT_EQ("No such file or directory", LastFailureReason());
  files.SetContents("/there", "x");
  EXPECT_NE(nullptr, files.Open("/there", OpenMode::kRead));
  EXPECT_EQ("No such file or directory", LastFailureReason());  // until another failure
  std::string onOtherThread;
  std::thread([&] {
    files.FailRemove("/there");
    (void)files.Remove("/there");
    // Copied on the thread itself, as its reason ends with it; after the join the copy can be read
    // below.
    onOtherThread = LastFailureReason();
  }).join();
  EXPECT_EQ("Permission denied", onOtherThread);
  EXPECT_EQ("No such file or directory", LastFailureReason());
}

}  // namespace
}  // namespace platform
