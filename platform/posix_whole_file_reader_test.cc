/*
 * Checks PosixWholeFileReader on a temporary file, its directory, a missing path and /dev/null,
 * comparing both the result and what is left in the caller's string.
 */
#include "platform/posix_whole_file_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace platform {
namespace {

TEST(PosixWholeFileReaderTest, ReadsFilesAndDevicesWholeUpToTheLimit) {
  std::string directory = ::testing::TempDir() + "whole_file_test_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(&directory[0]));
  const std::string path = directory + "/screen";
  // The explicit length 3 keeps the zero byte. The 20003 bytes need at least three reads of 8192,
  // and the limits 20003 and 20002 lie on either side of what is allowed.
  const std::string contents = std::string("\x02\x03\x00", 3) + std::string(20000, 'x');  // more than one read
  std::ofstream(path, std::ios::binary) << contents;
  const struct {
    std::string path;
    long limitBytes;
    WholeFileRead result;
    std::string bytes;  // what `bytes` holds afterwards
  } cases[] = {
      {path, 20003, WholeFileRead::kRead, contents},
      {path, 1L << 20, WholeFileRead::kRead, contents},
      {path, 20002, WholeFileRead::kTooLarge, "before"},
      {path + ".missing", 1L << 20, WholeFileRead::kNotOpened, "before"},
      {directory, 1L << 20, WholeFileRead::kFailed, "before"},  // opens, but reads nothing
      {"/dev/null", 10, WholeFileRead::kRead, ""},
  };
  PosixWholeFileReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.limitBytes));
    // This tells an untouched string from an emptied one: /dev/null must replace it with nothing,
    // a failure must leave it.
    std::string bytes = "before";
    EXPECT_EQ(c.result, reader.ReadWholeFile(c.path, c.limitBytes, bytes));
    EXPECT_EQ(c.bytes, bytes);
  }
  unlink(path.c_str());
  rmdir(directory.c_str());
}

}  // namespace
}  // namespace platform
