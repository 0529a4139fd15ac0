#ifndef PLATFORM_PROGRAM_PATH_H_
#define PLATFORM_PROGRAM_PATH_H_

#include <string>
#include <string_view>

namespace platform {

// The program's own path, from whose directory both programs take MSG.DBF, MSG.DBT and SNAPMSG.INI:
// inside `directoryOverride` (SNAPMSG_DIR) when it is set and not empty; else argv0 when it holds a
// '/' (a symlink is not resolved, so a link in a data directory uses that directory); else the
// executable's own path.
std::string ChooseProgramPath(std::string_view argv0, const char* directoryOverride, std::string_view executablePath);

// ChooseProgramPath with SNAPMSG_DIR from the environment and the executable from /proc/self/exe.
std::string FindProgramPath(const char* argv0);

// The path of the file `name` in the directory of `path`: everything up to and including the last
// '/' of path, then name. A path without '/' gives name alone, in the current directory.
std::string SiblingPath(std::string_view path, std::string_view name);

}  // namespace platform

#endif  // PLATFORM_PROGRAM_PATH_H_
