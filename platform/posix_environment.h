#ifndef PLATFORM_POSIX_ENVIRONMENT_H_
#define PLATFORM_POSIX_ENVIRONMENT_H_

#include "platform/environment.h"

namespace platform {

// The process's own environment, through getenv.
class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> Variable(const std::string& name) const override;
};

}  // namespace platform

#endif  // PLATFORM_POSIX_ENVIRONMENT_H_
