/*
 * Checks which standard option wins for a range of command lines, given without the program's
 * path: the first one before "--", by exact spelling.
 */
#include "platform/standard_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Rows holding both options, in either order, show that position decides and not a fixed
// preference.
TEST(StandardOptionsTest, TheFirstBeforeTheEndOfOptionsAnswers) {
  const struct {
    std::vector<std::string> arguments;
    StandardOption option;
  } cases[] = {
      {{}, StandardOption::kNone},
      {{"export.txt"}, StandardOption::kNone},
      {{"--help"}, StandardOption::kHelp},
      {{"-h", "--version"}, StandardOption::kHelp},
      {{"export.txt", "-x", "--version", "--help"}, StandardOption::kVersion},  // whatever stands before it
      {{"--text", "--help"}, StandardOption::kHelp},                            // also as a value
      {{"--text=--help"}, StandardOption::kNone},
      {{"--", "--help"}, StandardOption::kNone},  // a file named --help
      {{"-d", "--", "-h", "--version"}, StandardOption::kNone},
      {{"-H"}, StandardOption::kNone},  // the letters as they are
      {{"-help"}, StandardOption::kNone},
  };
  for (const auto& c : cases) {
    // The rows have no names, so the joined arguments identify a failing one; the empty row gives
    // an empty trace.
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(c.option, FindStandardOption(c.arguments));
  }
}

}  // namespace
}  // namespace platform
