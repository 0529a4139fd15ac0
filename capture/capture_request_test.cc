/*
 * Checks ReadCaptureRequest on plain argument lists, with no files or terminal. A table gives each
 * list its expected option and body name, and one loop compares both. The cases turn on where the
 * first "--" stands: an option before it is answered, while the words after it are names or are
 * ignored.
 */
#include "capture/capture_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace capture {
namespace {

using platform::StandardOption;

TEST(CaptureRequestTest, StandardOptionBeforeTheEndOfTheOptionsElseTheFirstName) {
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    StandardOption option;
    const char* bodyName;  // null: none
  } cases[] = {
      {"the body file", {"mensaje.txt"}, StandardOption::kNone, "mensaje.txt"},
      {"the rest is ignored", {"mensaje.txt", "otro.txt", "-d"}, StandardOption::kNone, "mensaje.txt"},
      {"a name that begins with '-'", {"-x", "mensaje.txt"}, StandardOption::kNone, "-x"},
      {"an empty name", {""}, StandardOption::kNone, ""},
      {"the -- that ends the options", {"--", "-h"}, StandardOption::kNone, "-h"},
      {"a body file named -- after the --", {"--", "--"}, StandardOption::kNone, "--"},
      {"a -- after the name is ignored", {"mensaje.txt", "--", "--help"}, StandardOption::kNone, "mensaje.txt"},
      {"--version after the -- answers nothing", {"-x", "--", "--version"}, StandardOption::kNone, "-x"},
      {"no argument", {}, StandardOption::kNone, nullptr},
      {"nothing after the --", {"--"}, StandardOption::kNone, nullptr},
      {"--help", {"--help"}, StandardOption::kHelp, nullptr},
      {"-h after the name", {"mensaje.txt", "-h"}, StandardOption::kHelp, nullptr},
      {"--version after an unknown option", {"-x", "--version"}, StandardOption::kVersion, nullptr},
      {"the first of two", {"--version", "--help"}, StandardOption::kVersion, nullptr},
      {"a body file named --help after the --", {"--", "--help"}, StandardOption::kNone, "--help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const CaptureRequest request = ReadCaptureRequest(c.arguments);
    EXPECT_EQ(c.option, request.standardOption);
    // Ends the test when the presence of a name differs from the table, so the dereference below
    // never meets an empty optional. An empty name counts as present: {""} gives a value of length
    // zero, while {} gives none.
    ASSERT_EQ(c.bodyName != nullptr, request.bodyName.has_value());
    if (c.bodyName != nullptr) {
      // Compares the text and not the pointers, since one side is a std::string.
      EXPECT_EQ(c.bodyName, *request.bodyName);
    }
  }
}

}  // namespace
}  // namespace capture
