/*
 * Checks ParseImportRequest against a table of argument lists, each row giving the field values
 * the parse must yield. One loop parses a row and compares the five fields of the request, so a
 * new case is a new row and needs no code. No state passes from one row to the next.
 */
#include "import/import_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace import {
namespace {

using platform::StandardOption;

TEST(ImportRequestTest, ReadsTheOptionsAndTheFileNames) {
  const struct {
    std::vector<std::string> arguments;
    StandardOption standardOption;
    std::optional<Refusal> refusal;
    bool deleteAfter;
    std::vector<std::string> exportNames;
    // Last and with a default, so that only the kUnknownOption rows need to spell it; the others
    // expect an empty string, which also shows that no refused argument is left in an accepted
    // request.
    const char* unknownOption = "";
  } cases[] = {
      {{}, StandardOption::kNone, Refusal::kNoArguments, false, {}},
      {{"export.txt"}, StandardOption::kNone, std::nullopt, false, {"export.txt"}},
      {{"-d", "export.txt"}, StandardOption::kNone, std::nullopt, true, {"export.txt"}},
      {{"export.txt", "-D"}, StandardOption::kNone, std::nullopt, true, {"export.txt"}},
      {{"uno.txt", "dos.txt"}, StandardOption::kNone, std::nullopt, false, {"uno.txt", "dos.txt"}},
      {{"uno.txt", "-d", "dos.txt", "uno.txt"},
       StandardOption::kNone,
       std::nullopt,
       true,
       {"uno.txt", "dos.txt", "uno.txt"}},  // in their order, a name given twice twice
      {{"-D", "uno.txt", "--", "-d", "dos.txt"},
       StandardOption::kNone,
       std::nullopt,
       true,
       {"uno.txt", "-d", "dos.txt"}},
      {{"Export.TXT"}, StandardOption::kNone, std::nullopt, false, {"Export.TXT"}},  // as typed
      {{""}, StandardOption::kNone, std::nullopt, false, {""}},                      // a name, which no file has
      {{"--", "-x"}, StandardOption::kNone, std::nullopt, false, {"-x"}},
      {{"-d", "--", "-d"}, StandardOption::kNone, std::nullopt, true, {"-d"}},
      {{"uno.txt", "--", "-x"}, StandardOption::kNone, std::nullopt, false, {"uno.txt", "-x"}},
      {{"--", "--help"}, StandardOption::kNone, std::nullopt, false, {"--help"}},
      // Only the first one ends the options.
      {{"--", "--", "-h"}, StandardOption::kNone, std::nullopt, false, {"--", "-h"}},
      {{"--help"}, StandardOption::kHelp, std::nullopt, false, {}},
      {{"-h", "export.txt"}, StandardOption::kHelp, std::nullopt, false, {}},
      {{"export.txt", "--help"}, StandardOption::kHelp, std::nullopt, false, {}},
      {{"--version"}, StandardOption::kVersion, std::nullopt, false, {}},
      // A standard option answers whatever stands before it, an unknown option too.
      {{"-x", "--help"}, StandardOption::kHelp, std::nullopt, false, {}},
      {{"--verbose", "-d", "--version"}, StandardOption::kVersion, std::nullopt, false, {}},
      {{"-d", "--help", "--"}, StandardOption::kHelp, std::nullopt, false, {}},
      {{"-x", "export.txt"}, StandardOption::kNone, Refusal::kUnknownOption, false, {}, "-x"},
      {{"export.txt", "-x"}, StandardOption::kNone, Refusal::kUnknownOption, false, {}, "-x"},
      {{"-dx", "export.txt"}, StandardOption::kNone, Refusal::kUnknownOption, false, {}, "-dx"},
      {{"-", "export.txt"}, StandardOption::kNone, Refusal::kUnknownOption, false, {}, "-"},
      {{"uno.txt", "--quiet", "-z"}, StandardOption::kNone, Refusal::kUnknownOption, false, {}, "--quiet"},
      {{"-x", "--", "--help"}, StandardOption::kNone, Refusal::kUnknownOption, false, {}, "-x"},
      {{"-d"}, StandardOption::kNone, Refusal::kNoFileName, false, {}},
      {{"-d", "--"}, StandardOption::kNone, Refusal::kNoFileName, false, {}},
      {{"--"}, StandardOption::kNone, Refusal::kNoFileName, false, {}},
  };
  for (const auto& c : cases) {
    std::string trace;
    // Brackets keep the arguments apart in a failure message: {"-d", "--"} reads [-d][--], and an
    // empty argument still shows as [].
    for (const std::string& argument : c.arguments) trace += "[" + argument + "]";
    // EXPECT_EQ does not stop the loop, so without this a failure would not tell which row it
    // belongs to.
    SCOPED_TRACE(trace);
    const ImportRequest request = ParseImportRequest(c.arguments);
    EXPECT_EQ(c.standardOption, request.standardOption);
    // An empty optional differs from one holding kNoArguments, although that enumerator is 0, so
    // an accepted line cannot pass for a refused one.
    EXPECT_EQ(c.refusal, request.refusal);
    // False even for {"-d", "--help", "--"}: a standard option returns before the loop that reads
    // -d.
    EXPECT_EQ(c.deleteAfter, request.deleteAfter);
    // Order and repeats count in this comparison, so sorted or merged names would fail.
    EXPECT_EQ(c.exportNames, request.exportNames);
    EXPECT_EQ(c.unknownOption, request.unknownOption);
  }
}

}  // namespace
}  // namespace import
