#include "platform/program_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "build_config.h"

namespace platform {
namespace {

constexpr std::string_view kDataDirectoryName = "snapmsg";

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

std::string_view BaseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The directory as written, without "." parts, doubled slashes or a trailing slash.
std::string Tidy(std::string_view directory) {
  std::string tidy = directory.substr(0, 1) == "/" ? "/" : "";
  std::size_t start = 0;
  while (start <= directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string_view::npos) end = directory.size();
    const std::string_view part = directory.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!tidy.empty() && tidy.back() != '/') tidy += '/';
      tidy += part;
    }
    start = end + 1;
  }
  return tidy;
}

// The absolute, tidied form of a directory; empty when it is relative and the current directory
// is not known.
std::string Absolute(std::string_view directory, std::string_view currentDirectory) {
  if (directory.substr(0, 1) == "/") return Tidy(directory);
  if (currentDirectory.substr(0, 1) != "/") return std::string();
  return Tidy(std::string(currentDirectory) + "/" + std::string(directory));
}

// The directories PATH names. An empty or relative entry means wherever the user happens to be:
// no fixed directory.
std::vector<std::string_view> PathDirectories(const char* path) {
  std::vector<std::string_view> directories;
  std::string_view entries = path == nullptr ? std::string_view() : path;
  for (;;) {
    const auto colon = entries.find(':');
    const std::string_view entry = entries.substr(0, colon);
    if (entry.substr(0, 1) == "/") directories.push_back(entry);
    if (colon == std::string_view::npos) return directories;
    entries.remove_prefix(colon + 1);
  }
}

bool IsInstallDirectory(const std::string& directory, const char* path, std::string_view installDirectory) {
  if (directory.empty()) return false;
  if (!installDirectory.empty() && directory == Tidy(installDirectory)) return true;
  for (const std::string_view entry : PathDirectories(path)) {
    if (directory == Tidy(entry)) return true;
  }
  return false;
}

std::string DataDirectory(const ProgramEnvironment& environment) {
  if (IsSet(environment.xdgDataHome) && environment.xdgDataHome[0] == '/') {
    return Tidy(environment.xdgDataHome) + "/" + std::string(kDataDirectoryName);
  }
  if (!IsSet(environment.home)) return std::string();
  return Tidy(std::string(environment.home) + "/.local/share") + "/" + std::string(kDataDirectoryName);
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

// For a program started by a bare name: the path through which PATH found it, when that is this
// executable, so that a link on PATH counts as the directory it was started from. Else the
// executable's own path.
std::string StartedThroughPath(const char* argv0, const char* path, const std::string& executable) {
  struct stat self;
  if (executable.empty() || stat(executable.c_str(), &self) != 0) return executable;
  for (const std::string_view entry : PathDirectories(path)) {
    const std::string candidate = std::string(entry) + "/" + argv0;
    struct stat found;
    // The first that can be run is the one the caller's PATH search took.
    if (access(candidate.c_str(), X_OK) == 0 && stat(candidate.c_str(), &found) == 0 && S_ISREG(found.st_mode)) {
      return found.st_dev == self.st_dev && found.st_ino == self.st_ino ? candidate : executable;
    }
  }
  return executable;
}

std::string CurrentDirectory() {
  char* current = get_current_dir_name();
  if (current == nullptr) return std::string();  // removed, or too deep: relative paths stay unknown
  std::string directory(current);
  std::free(current);
  return directory;
}

// The home directory of the user's account, for when HOME is not set.
std::string AccountHome() {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::string();
  }
  return entry.pw_dir == nullptr ? std::string() : std::string(entry.pw_dir);
}

}  // namespace

ProgramLocation ChooseProgramLocation(std::string_view argv0, const ProgramEnvironment& environment,
                                      std::string_view installDirectory, std::string_view executablePath,
                                      std::string_view currentDirectory) {
  ProgramLocation location;
  if (IsSet(environment.snapmsgDir)) {
    location.programPath = environment.snapmsgDir;
    if (location.programPath.back() != '/') location.programPath += '/';
    location.programPath += BaseName(argv0);
    return location;
  }
  const std::string_view started = argv0.find('/') != std::string_view::npos ? argv0 : executablePath;
  const auto slash = started.rfind('/');
  // A bare name whose executable is unknown was found through PATH too.
  const bool installed = slash == std::string_view::npos ||
                         IsInstallDirectory(Absolute(slash == 0 ? "/" : started.substr(0, slash), currentDirectory),
                                            environment.path, installDirectory);
  if (!installed) {
    location.programPath = std::string(started);
    return location;
  }
  location.inDataDirectory = true;
  location.dataDirectory = DataDirectory(environment);
  location.programPath = location.dataDirectory + "/" + std::string(BaseName(argv0));
  return location;
}

ProgramLocation FindProgramLocation(const char* argv0) {
  ProgramEnvironment environment;
  environment.snapmsgDir = std::getenv("SNAPMSG_DIR");
  environment.path = std::getenv("PATH");
  environment.xdgDataHome = std::getenv("XDG_DATA_HOME");
  environment.home = std::getenv("HOME");
  std::string accountHome;
  if (!IsSet(environment.home)) {
    accountHome = AccountHome();
    environment.home = accountHome.c_str();
  }
  const std::string name = argv0 == nullptr ? "" : argv0;
  std::string executable = ExecutablePath();
  if (!name.empty() && name.find('/') == std::string::npos) {
    executable = StartedThroughPath(name.c_str(), environment.path, executable);
  }
  return ChooseProgramLocation(name, environment, ARCHIVE_INSTALL_BINDIR, executable, CurrentDirectory());
}

std::string SiblingPath(std::string_view path, std::string_view name) {
  const auto slash = path.rfind('/');
  std::string sibling(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  sibling += name;
  return sibling;
}

const char* const kWhereFilesLiveHelp =
    "MSG.DBF, MSG.DBT y SNAPMSG.INI est\xA0n en el directorio del programa, o en\n"  // están
    "~/.local/share/snapmsg si el programa est\xA0 en " ARCHIVE_INSTALL_BINDIR
    " o en el PATH.\n\n"  // está
    "     SNAPMSG_DIR: El directorio de esos ficheros, en lugar del del programa.\n";

}  // namespace platform
