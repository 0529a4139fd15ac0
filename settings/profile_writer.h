#ifndef SETTINGS_PROFILE_WRITER_H_
#define SETTINGS_PROFILE_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_text_reader.h"
#include "platform/file_system.h"
#include "settings/profile_text_writer.h"

namespace settings {

// Outcome of ProfileWriteString.
enum class [[nodiscard]] ProfileWriteResult : std::int8_t{
    kNotRewritten = 0,  // the file was missing (and created when that worked), or the update failed
                        // and left the file as it was
    kRewritten = 1,     // the file was rewritten with the key's new value and swapped in
};

// Outcome of ProfileCopyWithKey.
enum class [[nodiscard]] ProfileCopyResult : std::int8_t{
    kSectionAdded = 0,  // no such section: the whole file was copied and the section added at its end
    kSectionFound = 1,  // the key was replaced or added in the section; the rest of the file is unread
};

// Sets `key` in `section` of the profile file at `path` to `value`, written as given. The file is
// copied beside itself with the one line changed or added, and the copy is swapped in by renaming,
// the old file passing through a backup name, so that a failure at any step leaves the old file as
// it was and no copy behind. A missing file is created with the section and the key.
ProfileWriteResult ProfileWriteString(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                                      std::string_view value, const std::string& path);

// The same on the file "win.ini" in the current directory.
ProfileWriteResult ProfileWriteStringWinIni(platform::FileSystem& fileSystem, std::string_view section,
                                            std::string_view key, std::string_view value);

// Copies `oldFile` into `copy` from where it stands up to and including the key's line, which is
// rewritten with the new value and the old line's comment; adds the key before the next section, or
// the section at the end. After a read or write failure the result means nothing: look at
// oldFile.ReadFailed() and copy.WriteFailed().
ProfileCopyResult ProfileCopyWithKey(std::string_view section, std::string_view key, std::string_view value,
                                     platform::DosTextReader& oldFile, ProfileTextWriter& copy);

// The name of the copy beside `path`: its last character replaced by '$' (SNAPMSG.IN$). Never the
// path itself: where the replacement would give it, or would touch the directory part, a '$' is
// appended instead.
std::string ProfileTemporaryPath(const std::string& path);
// The name the old file takes during the swap: its last two characters replaced by "$$"
// (SNAPMSG.I$$). Never the path itself nor the copy's name: then "$$" is appended instead.
std::string ProfileBackupPath(const std::string& path);

}  // namespace settings

#endif  // SETTINGS_PROFILE_WRITER_H_
