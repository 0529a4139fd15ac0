/*
 * Scans the arguments in order and returns at the first match; arguments are compared whole, so
 * "--text=--help" is no request for help.
 */
#include "platform/standard_options.h"

namespace platform {

StandardOption FindStandardOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == kEndOfOptions) break;
    if (argument == "--help" || argument == "-h") return StandardOption::kHelp;
    if (argument == "--version") return StandardOption::kVersion;
  }
  return StandardOption::kNone;
}

}  // namespace platform
