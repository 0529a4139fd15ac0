#ifndef PLATFORM_PROGRAM_PATH_H_
#define PLATFORM_PROGRAM_PATH_H_

#include <string>
#include <string_view>

namespace platform {

// The environment variables that decide the program directory; null when unset.
struct ProgramEnvironment {
  const char* snapmsgDir = nullptr;   // SNAPMSG_DIR
  const char* path = nullptr;         // PATH
  const char* xdgDataHome = nullptr;  // XDG_DATA_HOME
  const char* home = nullptr;         // HOME, or the home directory of the user's account
};

// Where a program keeps MSG.DBF, MSG.DBT and SNAPMSG.INI.
struct ProgramLocation {
  std::string programPath;  // a path in the program directory, whose files SiblingPath names
  // Set for an installed program, whose directory is the user's data directory: it has to be
  // made when missing.
  bool inDataDirectory = false;
  std::string dataDirectory;  // that directory; empty when no home directory is known
};

// The program directory of a program started as `argv0`: the directory SNAPMSG_DIR names, when it
// is set and not empty; else the directory the program was started from (that of argv0 when it
// holds a '/', symbolic links not resolved, else that of `executablePath`), unless that is a
// directory for installed programs: `installDirectory`, or a directory that PATH names. An
// installed program keeps its files in the user's data directory: $XDG_DATA_HOME/snapmsg when
// XDG_DATA_HOME is absolute, else $HOME/.local/share/snapmsg. Directories are compared as written,
// tidied of "." parts and doubled and trailing slashes; a relative one is taken from
// `currentDirectory`, and relative PATH entries name no directory.
ProgramLocation ChooseProgramLocation(std::string_view argv0, const ProgramEnvironment& environment,
                                      std::string_view installDirectory, std::string_view executablePath,
                                      std::string_view currentDirectory);

// ChooseProgramLocation for this process: the environment, the build's install directory, the
// executable from /proc/self/exe (for a bare name, the path through which PATH finds this same
// executable, links included) and the current directory.
ProgramLocation FindProgramLocation(const char* argv0);

// The path of the file `name` in the directory of `path`: everything up to and including the last
// '/' of path, then name. A path without '/' gives name alone, in the current directory.
std::string SiblingPath(std::string_view path, std::string_view name);

// What every program's --help says of where its files live, in CP437: the program directory above in
// two lines, and SNAPMSG_DIR; a blank line between them, the last one ending in a line end.
extern const char* const kWhereFilesLiveHelp;

}  // namespace platform

#endif  // PLATFORM_PROGRAM_PATH_H_
