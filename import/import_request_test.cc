#include "import/import_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace import {
namespace {

using platform::StandardOption;

TEST(ImportRequestTest, ReadsTheOptionsAndTheFileName) {
  const struct {
    std::vector<std::string> arguments;
    StandardOption standardOption;
    std::optional<Refusal> refusal;
    bool deleteAfter;
    const char* exportName;
  } cases[] = {
      {{}, StandardOption::kNone, Refusal::kNoArguments, false, ""},
      {{"export.txt"}, StandardOption::kNone, std::nullopt, false, "export.txt"},
      {{"-d", "export.txt"}, StandardOption::kNone, std::nullopt, true, "export.txt"},
      {{"export.txt", "-D"}, StandardOption::kNone, std::nullopt, true, "export.txt"},
      {{"uno.txt", "dos.txt"}, StandardOption::kNone, std::nullopt, false, "uno.txt"},  // later names are ignored
      {{"Export.TXT"}, StandardOption::kNone, std::nullopt, false, "Export.TXT"},       // as typed
      {{""}, StandardOption::kNone, std::nullopt, false, ""},                           // a name, which no file has
      {{"--", "-x"}, StandardOption::kNone, std::nullopt, false, "-x"},
      {{"-d", "--", "-d"}, StandardOption::kNone, std::nullopt, true, "-d"},
      {{"uno.txt", "--", "-x"}, StandardOption::kNone, std::nullopt, false, "uno.txt"},
      {{"--", "--help"}, StandardOption::kNone, std::nullopt, false, "--help"},
      {{"--", "--", "-h"}, StandardOption::kNone, std::nullopt, false, "--"},  // only the first one ends the options
      {{"--help"}, StandardOption::kHelp, std::nullopt, false, ""},
      {{"-h", "export.txt"}, StandardOption::kHelp, std::nullopt, false, ""},
      {{"export.txt", "--help"}, StandardOption::kHelp, std::nullopt, false, ""},
      {{"--version"}, StandardOption::kVersion, std::nullopt, false, ""},
      // A standard option answers whatever stands before it, an unknown option too.
      {{"-x", "--help"}, StandardOption::kHelp, std::nullopt, false, ""},
      {{"--verbose", "-d", "--version"}, StandardOption::kVersion, std::nullopt, false, ""},
      {{"-d", "--help", "--"}, StandardOption::kHelp, std::nullopt, false, ""},
      {{"-x", "export.txt"}, StandardOption::kNone, Refusal::kUnknownOption, false, ""},
      {{"export.txt", "-x"}, StandardOption::kNone, Refusal::kUnknownOption, false, ""},
      {{"-dx", "export.txt"}, StandardOption::kNone, Refusal::kUnknownOption, false, ""},
      {{"-", "export.txt"}, StandardOption::kNone, Refusal::kUnknownOption, false, ""},
      {{"-x", "--", "--help"}, StandardOption::kNone, Refusal::kUnknownOption, false, ""},
      {{"-d"}, StandardOption::kNone, Refusal::kNoFileName, false, ""},
      {{"-d", "--"}, StandardOption::kNone, Refusal::kNoFileName, false, ""},
      {{"--"}, StandardOption::kNone, Refusal::kNoFileName, false, ""},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += "[" + argument + "]";
    SCOPED_TRACE(trace);
    const ImportRequest request = ParseImportRequest(c.arguments);
    EXPECT_EQ(c.standardOption, request.standardOption);
    EXPECT_EQ(c.refusal, request.refusal);
    EXPECT_EQ(c.deleteAfter, request.deleteAfter);
    EXPECT_EQ(c.exportName, request.exportName);
  }
}

}  // namespace
}  // namespace import
