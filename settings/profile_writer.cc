#include "settings/profile_writer.h"

#include <cassert>
#include <memory>

#include "settings/profile_line.h"

namespace settings {
namespace {

constexpr const char* kWinIniPath = "win.ini";

std::string_view PieceOf(const char* line, long length) {
  return std::string_view(line, static_cast<std::size_t>(length));
}

// "%s=%s\n": a key line added to its section, or one rewritten without a comment.
bool WriteNewKeyLine(ProfileTextWriter& copy, std::string_view key, std::string_view value) {
  if (!copy.StartLine()) return false;
  std::string line(key);
  line += '=';
  line += value;
  line += '\n';
  return copy.Write(line);
}

// "[%s]\n%s=%s\n": the section with its key, after the file's last line.
bool WriteNewSection(ProfileTextWriter& copy, std::string_view section, std::string_view key, std::string_view value) {
  if (!copy.StartLine()) return false;
  std::string header("[");
  header += section;
  header += "]\n";
  return copy.Write(header) && WriteNewKeyLine(copy, key, value);
}

// Replaces the key's old line, whose first piece is `firstPiece`, by key=value followed by the old
// line's comment part: from the whitespace before the first ';' after the "=" to the line end. The
// whole old line is taken, however many pieces it spans, so that no tail of the old value is left
// behind as a line of its own.
void RewriteKeyLine(std::string_view firstPiece, std::size_t valueIndex, std::string_view key, std::string_view value,
                    platform::DosTextReader& oldFile, ProfileTextWriter& copy) {
  std::string oldLine(firstPiece);
  char line[kProfilePieceBytes];
  while (oldLine.back() != '\n') {
    const long length = oldFile.ReadPiece(line, sizeof line);
    if (length == 0) break;  // the file's last line, without a line end (or a read error)
    oldLine += PieceOf(line, length);
  }
  std::size_t comment = oldLine.find(';', valueIndex);
  if (comment == std::string::npos) {
    WriteNewKeyLine(copy, key, value);
    return;
  }
  // valueIndex - 1 holds the "=", which is no whitespace, so the step back stops there at the latest.
  assert(valueIndex >= 1 && oldLine[valueIndex - 1] == '=');
  while (IsProfileWhitespace(oldLine[comment - 1])) --comment;
  std::string newLine(key);
  newLine += '=';
  newLine += value;
  newLine.append(oldLine, comment, std::string::npos);
  if (newLine.back() != '\n') newLine += '\n';
  copy.Write(newLine);
}

// `path` with its last `count` characters replaced by '$', where that gives another name in the
// same directory; else `path` with `count` '$' appended.
std::string DerivedPath(const std::string& path, std::size_t count) {
  if (path.size() >= count) {
    std::string derived = path;
    bool staysInDirectory = true;
    for (std::size_t i = path.size() - count; i < path.size(); ++i) {
      staysInDirectory = staysInDirectory && path[i] != '/';
      derived[i] = '$';
    }
    if (staysInDirectory && derived != path) return derived;
  }
  return path + std::string(count, '$');
}

// Creates the missing file with the section and its key. A file that exists but could not be read
// is not touched, and a half-written new file is removed again.
void CreateProfile(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                   std::string_view value, const std::string& path) {
  std::unique_ptr<platform::File> file = fileSystem.Open(path, platform::OpenMode::kCreateNew);
  if (!file) return;
  ProfileTextWriter writer(std::move(file));
  const bool isWritten = WriteNewSection(writer, section, key, value);
  if (!writer.Finish() || !isWritten) (void)fileSystem.Remove(path);  // nothing better can be done
}

}  // namespace

std::string ProfileTemporaryPath(const std::string& path) { return DerivedPath(path, 1); }

std::string ProfileBackupPath(const std::string& path) {
  std::string backup = DerivedPath(path, 2);
  // SNAPMSG.I$X would give SNAPMSG.I$$ for both names.
  if (backup == ProfileTemporaryPath(path)) backup = path + "$$";
  return backup;
}

ProfileCopyResult ProfileCopyWithKey(std::string_view section, std::string_view key, std::string_view value,
                                     platform::DosTextReader& oldFile, ProfileTextWriter& copy) {
  char line[kProfilePieceBytes];
  for (;;) {
    const long length = oldFile.ReadPiece(line, sizeof line);
    if (length == 0) {
      if (!oldFile.ReadFailed()) WriteNewSection(copy, section, key, value);
      return ProfileCopyResult::kSectionAdded;
    }
    const std::string_view piece = PieceOf(line, length);
    if (!copy.Write(piece)) return ProfileCopyResult::kSectionAdded;
    if (IsProfileSectionHeader(piece, section)) break;
  }
  for (;;) {
    const long length = oldFile.ReadPiece(line, sizeof line);
    if (length == 0) {
      if (!oldFile.ReadFailed()) WriteNewKeyLine(copy, key, value);
      return ProfileCopyResult::kSectionFound;
    }
    const std::string_view piece = PieceOf(line, length);
    if (StartsProfileSection(piece)) {
      // After the section's own blank and comment lines, just before the next header.
      if (WriteNewKeyLine(copy, key, value)) copy.Write(piece);
      return ProfileCopyResult::kSectionFound;
    }
    const long valueIndex = ProfileKeyValueIndex(piece, key);
    if (valueIndex != 0) {
      RewriteKeyLine(piece, static_cast<std::size_t>(valueIndex), key, value, oldFile, copy);
      return ProfileCopyResult::kSectionFound;
    }
    if (!copy.Write(piece)) return ProfileCopyResult::kSectionFound;
  }
}

ProfileWriteResult ProfileWriteString(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                                      std::string_view value, const std::string& path) {
  std::unique_ptr<platform::File> file = fileSystem.Open(path, platform::OpenMode::kRead);
  if (!file) {
    CreateProfile(fileSystem, section, key, value, path);
    return ProfileWriteResult::kNotRewritten;
  }
  platform::DosTextReader oldFile(std::move(file));
  const std::string temporaryPath = ProfileTemporaryPath(path);
  std::unique_ptr<platform::File> copyFile = fileSystem.Open(temporaryPath, platform::OpenMode::kCreate);
  if (!copyFile) {
    (void)oldFile.Close();  // only read
    return ProfileWriteResult::kNotRewritten;
  }
  ProfileTextWriter copy(std::move(copyFile));
  if (ProfileCopyWithKey(section, key, value, oldFile, copy) == ProfileCopyResult::kSectionFound) {
    char line[kProfilePieceBytes];
    while (!copy.WriteFailed()) {
      const long length = oldFile.ReadPiece(line, sizeof line);
      if (length == 0) break;
      copy.Write(PieceOf(line, length));
    }
  }
  const bool isWholeFileRead = !oldFile.ReadFailed();
  (void)oldFile.Close();  // only read: its contents are all in the copy by now
  if (!copy.Finish() || !isWholeFileRead) {
    (void)fileSystem.Remove(temporaryPath);  // a copy left behind if even this fails; the file is intact
    return ProfileWriteResult::kNotRewritten;
  }
  // The rename never replaces a file, so a backup left by an earlier run stops the update here.
  const std::string backupPath = ProfileBackupPath(path);
  if (!fileSystem.Rename(path, backupPath)) {
    (void)fileSystem.Remove(temporaryPath);
    return ProfileWriteResult::kNotRewritten;
  }
  if (!fileSystem.Rename(temporaryPath, path)) {
    // The old file goes back; should even that fail, it stays whole under the backup name.
    (void)fileSystem.Rename(backupPath, path);
    (void)fileSystem.Remove(temporaryPath);
    return ProfileWriteResult::kNotRewritten;
  }
  (void)fileSystem.Remove(backupPath);  // the new file is in place; a stale backup only stops later updates
  return ProfileWriteResult::kRewritten;
}

ProfileWriteResult ProfileWriteStringWinIni(platform::FileSystem& fileSystem, std::string_view section,
                                            std::string_view key, std::string_view value) {
  return ProfileWriteString(fileSystem, section, key, value, kWinIniPath);
}

}  // namespace settings
