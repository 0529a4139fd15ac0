/*
 * Stands in for the process environment with a map, so that a test's settings never touch the real
 * variables.
 */
#ifndef TESTING_MEMORY_ENVIRONMENT_H_
#define TESTING_MEMORY_ENVIRONMENT_H_

#include <map>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace platform {

// Environment variables that the test sets; none is set at first.
class MemoryEnvironment : public Environment {
 public:
  std::optional<std::string> Variable(const std::string& name) const override {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    // A variable set to an empty string still counts as set: the caller gets that string, not
    // nullopt.
    return found->second;
  }

  void Set(const std::string& name, const std::string& value) { variables[name] = value; }
  void Unset(const std::string& name) { variables.erase(name); }

 private:
  std::map<std::string, std::string> variables;
};

}  // namespace platform

#endif  // TESTING_MEMORY_ENVIRONMENT_H_
