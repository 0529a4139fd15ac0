#ifndef PLATFORM_ENVIRONMENT_H_
#define PLATFORM_ENVIRONMENT_H_

#include <optional>
#include <string>

namespace platform {

// The environment variables the program was started with.
struct Environment {
  virtual ~Environment() = default;
  // The value of the variable `name`, which may be empty; nothing when it is not set.
  virtual std::optional<std::string> Variable(const std::string& name) const = 0;
};

}  // namespace platform

#endif  // PLATFORM_ENVIRONMENT_H_
