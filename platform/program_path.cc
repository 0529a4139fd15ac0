#include "platform/program_path.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::string ChooseProgramPath(std::string_view argv0, const char* directoryOverride, std::string_view executablePath) {
  if (directoryOverride != nullptr && *directoryOverride != '\0') {
    std::string path(directoryOverride);
    if (path.back() != '/') path += '/';
    const auto slash = argv0.rfind('/');
    path += argv0.substr(slash == std::string_view::npos ? 0 : slash + 1);
    return path;
  }
  if (argv0.find('/') != std::string_view::npos) return std::string(argv0);
  return std::string(executablePath);
}

std::string FindProgramPath(const char* argv0) {
  std::string executable;
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) break;
    if (static_cast<size_t>(length) < buffer.size()) {
      executable.assign(buffer.data(), static_cast<size_t>(length));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return ChooseProgramPath(argv0 == nullptr ? "" : argv0, std::getenv("SNAPMSG_DIR"), executable);
}

std::string SiblingPath(std::string_view path, std::string_view name) {
  const auto slash = path.rfind('/');
  std::string sibling(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  sibling += name;
  return sibling;
}

}  // namespace platform
