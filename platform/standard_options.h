#ifndef PLATFORM_STANDARD_OPTIONS_H_
#define PLATFORM_STANDARD_OPTIONS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The options that every program answers alike, whatever else its command line holds.
enum class StandardOption : std::uint8_t {
  kNone,
  kHelp,     // --help or -h: the usage text with every option, on standard output
  kVersion,  // --version: the program's name and version, on standard output
};

// Ends the options: every argument after it is a name, even one that begins with '-'.
constexpr std::string_view kEndOfOptions = "--";

// The first of --help, -h and --version among the arguments after the program's path, read from
// left to right up to the first "--", wherever they stand before it (also where an option would
// take them as its value: --text=--help searches for that text); kNone when none stands there.
StandardOption FindStandardOption(const std::vector<std::string>& arguments);

}  // namespace platform

#endif  // PLATFORM_STANDARD_OPTIONS_H_
