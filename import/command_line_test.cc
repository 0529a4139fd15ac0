/*
 * Checks both readings of a command line. A table of argument lists goes through ParseCommandLine,
 * covering the actions, the effect of "--" and which argument decides when several could. A second
 * test calls ReadArguments directly, since it accepts switches that ParseCommandLine refuses
 * before reaching it.
 */
#include "import/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace import {
namespace {

TEST(CommandLineTest, ParsesOptionsAndTheFileName) {
  const struct {
    std::vector<std::string> arguments;
    CommandAction action;
    bool deleteAfter;
    const char* exportName;
  } cases[] = {
      {{}, CommandAction::kNoArguments, false, ""},
      {{"export.txt"}, CommandAction::kImport, false, "export.txt"},
      {{"-d", "export.txt"}, CommandAction::kImport, true, "export.txt"},
      {{"export.txt", "-D"}, CommandAction::kImport, true, "export.txt"},
      {{"uno.txt", "dos.txt"}, CommandAction::kImport, false, "uno.txt"},  // later names are ignored
      {{"--", "-x"}, CommandAction::kImport, false, "-x"},
      {{"-d", "--", "-d"}, CommandAction::kImport, true, "-d"},
      {{"--", "--help"}, CommandAction::kImport, false, "--help"},
      {{"--help"}, CommandAction::kHelp, false, ""},
      {{"-h", "export.txt"}, CommandAction::kHelp, false, ""},
      {{"export.txt", "--help"}, CommandAction::kHelp, false, ""},
      {{"--version"}, CommandAction::kVersion, false, ""},
      {{"-x", "export.txt"}, CommandAction::kBadUsage, false, ""},
      {{"-dx", "export.txt"}, CommandAction::kBadUsage, false, ""},
      {{"-", "export.txt"}, CommandAction::kBadUsage, false, ""},
      {{"--verbose", "--help"}, CommandAction::kBadUsage, false, ""},  // the first that decides wins
      {{"-d"}, CommandAction::kBadUsage, true, ""},
      {{"-d", "--"}, CommandAction::kBadUsage, true, ""},
      {{"--"}, CommandAction::kBadUsage, false, ""},
  };
  for (const auto& c : cases) {
    // The trace names the failing row; the brackets show where each argument ends, so {"-d", "--"}
    // appears as [-d][--].
    std::string trace;
    for (const std::string& argument : c.arguments) trace += "[" + argument + "]";
    SCOPED_TRACE(trace);
    const CommandLine commandLine = ParseCommandLine(c.arguments);
    EXPECT_EQ(static_cast<int>(c.action), static_cast<int>(commandLine.action));
    // The switch and the name are compared for imports alone, so the true in the {"-d"} row is not
    // checked.
    if (c.action == CommandAction::kImport) {
      EXPECT_EQ(c.deleteAfter, commandLine.deleteAfter);
      EXPECT_EQ(c.exportName, commandLine.exportName);
    }
  }
}

// Here "-dx" asks for the deletion by its second character, while "-x" and "-q" are skipped
// without becoming the name or changing the action.
TEST(CommandLineTest, ImportReadsEverySwitchWhoseSecondLetterIsD) {
  const CommandLine commandLine = ReadArguments({"-x", "-dx", "export.txt", "-q"});
  EXPECT_EQ(CommandAction::kImport, commandLine.action);
  EXPECT_TRUE(commandLine.deleteAfter);
  EXPECT_EQ("export.txt", commandLine.exportName);
  // Neither a switch nor "--" counts as a name, so a list that is not empty can still yield none.
  EXPECT_FALSE(ReadArguments({"-D", "--"}).hasExportName);
}

}  // namespace
}  // namespace import
