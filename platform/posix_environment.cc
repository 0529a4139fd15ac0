/*
 * Looks a variable up with getenv and copies its value, giving nullopt when unset.
 */
#include "platform/posix_environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> PosixEnvironment::Variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
