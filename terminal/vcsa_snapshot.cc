/*
 * Turns a dump of a text screen into a ScreenImage: the parser checks the length against the size
 * in the header before it allocates, fills an image of its own and hands it over only when it is
 * complete.
 */
#include "terminal/vcsa_snapshot.h"

namespace terminal {
namespace {

// The header allows 255 x 255 cells of two bytes; a file far beyond that is no snapshot.
constexpr long kLargestSnapshotBytes = 1L << 20;

}  // namespace

bool ParseVcsaSnapshot(std::string_view bytes, ScreenImage& image) {
  if (bytes.size() < static_cast<std::size_t>(kVcsaHeaderBytes)) return false;
  // Goes through unsigned char because plain char may be signed, and a count of 200 would then
  // come out as -56.
  const int rows = static_cast<unsigned char>(bytes[kVcsaRowsOffset]);
  const int columns = static_cast<unsigned char>(bytes[kVcsaColumnsOffset]);
  const auto cellCount = static_cast<std::size_t>(rows * columns);
  // A screen of 80 by 25 cells needs 4 + 2 * 2000 = 4004 bytes.
  if (cellCount == 0 || bytes.size() < kVcsaHeaderBytes + 2 * cellCount) return false;
  ScreenImage snapshot;
  snapshot.columns = columns;
  snapshot.rows = rows;
  snapshot.cells.resize(cellCount);
  for (std::size_t index = 0; index < cellCount; ++index) {
    snapshot.cells[index] = {static_cast<unsigned char>(bytes[kVcsaHeaderBytes + 2 * index]),
                             static_cast<unsigned char>(bytes[kVcsaHeaderBytes + 2 * index + 1])};
  }
  image = std::move(snapshot);
  return true;
}

bool ReadSnapshotFile(platform::WholeFileReader& files, const std::string& path, ScreenImage& image) {
  std::string bytes;
  return files.ReadWholeFile(path, kLargestSnapshotBytes, bytes) == platform::WholeFileRead::kRead &&
         ParseVcsaSnapshot(bytes, image);
}

}  // namespace terminal
