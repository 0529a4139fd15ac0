#include "terminal/vcsa_snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_whole_file_reader.h"

namespace terminal {
namespace {

// Two rows of three cells; the cursor at column 1 of row 0.
const std::string kSnapshot = std::string("\x02\x03\x01\x00", 4) +
                              "A\x1E"
                              "B\x1E"
                              "\xA4\x4F"  // row 0: A, B in yellow on blue, ñ in the box colours
                              "x\x07"
                              "y\x07"
                              "z\x87";  // row 1: z blinks

TEST(VcsaSnapshotTest, TakesSizeCharactersAndAttributes) {
  ScreenImage image;
  ASSERT_TRUE(ParseVcsaSnapshot(kSnapshot + "trailing bytes", image));
  EXPECT_EQ(3, image.columns);
  EXPECT_EQ(2, image.rows);
  ASSERT_EQ(6u, image.cells.size());
  EXPECT_EQ(0xA4, image.cells[2].character);  // CP437 as it stands
  EXPECT_EQ(0x4F, image.cells[2].attribute);
  EXPECT_EQ('x', image.cells[3].character);
  EXPECT_EQ(0x87, image.cells[5].attribute);
  EXPECT_TRUE(image.terminalCells.empty());
}

TEST(VcsaSnapshotTest, RefusesEverySnapshotCutShortAndEmptySizes) {
  for (std::size_t length = 0; length < kSnapshot.size(); ++length) {
    SCOPED_TRACE(length);
    ScreenImage image;
    image.columns = 7;
    EXPECT_FALSE(ParseVcsaSnapshot(kSnapshot.substr(0, length), image));
    EXPECT_EQ(7, image.columns);  // left alone
  }
  ScreenImage image;
  EXPECT_FALSE(ParseVcsaSnapshot(std::string("\x00\x50\x00\x00", 4), image));  // no rows
  EXPECT_FALSE(ParseVcsaSnapshot(std::string("\x19\x00\x00\x00", 4), image));  // no columns
}

TEST(VcsaSnapshotTest, ReadsTheSnapshotFile) {
  platform::MemoryWholeFileReader files;
  files.Put("/run/screen", kSnapshot);
  files.Put("/run/huge", kSnapshot + std::string(1L << 20, '\0'));  // far beyond 255 x 255 cells
  files.Put("/run/broken", kSnapshot);
  files.FailReading("/run/broken");
  ScreenImage image;
  EXPECT_TRUE(ReadSnapshotFile(files, "/run/screen", image));
  EXPECT_EQ(6u, image.cells.size());
  for (const char* path : {"/run/screen.missing", "/run/huge", "/run/broken"}) {
    SCOPED_TRACE(path);
    ScreenImage untouched;
    untouched.columns = 7;
    EXPECT_FALSE(ReadSnapshotFile(files, path, untouched));
    EXPECT_EQ(7, untouched.columns);
  }
}

}  // namespace
}  // namespace terminal
