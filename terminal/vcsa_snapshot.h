#ifndef TERMINAL_VCSA_SNAPSHOT_H_
#define TERMINAL_VCSA_SNAPSHOT_H_

#include <string>
#include <string_view>

#include "platform/whole_file_reader.h"
#include "terminal/screen_image.h"

namespace terminal {

// Byte layout of /dev/vcsa and of a snapshot file: rows, columns, cursor column, cursor row, one
// byte each; then for every cell, row by row, its character and its attribute.
constexpr int kVcsaHeaderBytes = 4;
constexpr int kVcsaRowsOffset = 0;
constexpr int kVcsaColumnsOffset = 1;

// Takes a screen in that layout whose character bytes are CP437. False, leaving `image` alone,
// when a size is 0 or the bytes end before the last cell. Bytes after it are ignored.
bool ParseVcsaSnapshot(std::string_view bytes, ScreenImage& image);

// Reads the snapshot file at `path` (SNAPMSG_SCREEN), as ParseVcsaSnapshot takes it. False, leaving
// `image` alone, when it cannot be read whole or is far larger than any snapshot.
bool ReadSnapshotFile(platform::WholeFileReader& files, const std::string& path, ScreenImage& image);

}  // namespace terminal

#endif  // TERMINAL_VCSA_SNAPSHOT_H_
