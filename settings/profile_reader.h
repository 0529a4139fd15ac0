#ifndef SETTINGS_PROFILE_READER_H_
#define SETTINGS_PROFILE_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

namespace settings {

// Reading one value from a profile file: sections headed "[name]", lines "key=value" in them.
// Section and key names match with the ASCII letters in either case; only the first section of a
// name is searched. Each getter opens the file, reads it from its start and closes it again; a file
// that cannot be opened or read, a missing section and a missing key all give the default.

// Scans `file` from where it stands for `key` in `section`. Returns the index in `line` at which the
// value begins (the key's length + 1), with the key's piece in `line`, zero-terminated; 0 when the
// key is not there. `line` holds `lineSize` bytes, at least 2.
long ProfileFindKey(std::string_view section, std::string_view key, char* line, long lineSize,
                    platform::DosTextReader& file);

// The key's value as a decimal number: leading whitespace, an optional sign, then digits, the rest
// ignored. The low 16 bits of the number; 0 for a value without digits.
std::int16_t ProfileGetInt(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                           std::int16_t defaultValue, const std::string& fileName);

// Leaves the key's value, or `defaultValue`, in `output` (`size` bytes), cut to size - 1 characters
// and zero-terminated; returns its length. A value that opens with '"' ends after the next '"'; else
// a ';' starts a comment. Trailing whitespace is dropped. `defaultValue` may be `output` itself.
long ProfileGetString(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                      const char* defaultValue, char* output, long size, const std::string& fileName);

// The same on the file "win.ini" in the current directory.
std::int16_t ProfileGetIntWinIni(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                                 std::int16_t defaultValue);
long ProfileGetStringWinIni(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                            const char* defaultValue, char* output, long size);

}  // namespace settings

#endif  // SETTINGS_PROFILE_READER_H_
