/*
 * Checks ParseCommandLine through the fields of the CommandLine it returns; no state passes from
 * one call to the next. One test feeds it command lines it takes and reads back forms, filters,
 * bounds and the record. The other runs a table of short ones, for refusals and for the help and
 * version requests that override them.
 */
#include "dump/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dump {
namespace {

// Mixes values after '=' with values in the next argument in one long line, so that a value
// wrongly skipped or left over would shift what follows.
TEST(CommandLineTest, TakesFiltersFormsAndTheirValues) {
  const CommandLine line = ParseCommandLine({"--area", "NOTICIAS", "--from=Juan", "--from", "2:341", "--to", "-x",
                                             "--subject", "reuni\xA2n", "--text", "", "--since", "1994-01-05",
                                             "--until=2024-12-31", "--record", "4294967295", "--list"});
  EXPECT_EQ(CommandAction::kDump, line.action);
  EXPECT_EQ(OutputForm::kList, line.form);
  EXPECT_EQ(std::vector<std::string>{"NOTICIAS"}, line.areas);
  EXPECT_EQ((std::vector<std::string>{"Juan", "2:341"}), line.senders);  // both must hold
  EXPECT_EQ(std::vector<std::string>{"-x"}, line.recipients);            // a value, whatever it begins with
  // The escape ends before n, which is no hex digit; the byte above ASCII must come through
  // unchanged.
  EXPECT_EQ(std::vector<std::string>{"reuni\xA2n"}, line.subjects);
  // An empty argument is still a value: it gives one empty text, not an empty list.
  EXPECT_EQ(std::vector<std::string>{""}, line.bodyTexts);
  EXPECT_EQ("19940105", line.since);
  EXPECT_EQ("20241231", line.until);
  // The largest number 32 bits hold; 4294967296 in the table below is the first one refused.
  EXPECT_EQ(4294967295u, line.record);

  const CommandLine exported = ParseCommandLine({"-o", "copia.txt"});
  EXPECT_EQ(OutputForm::kExport, exported.form);
  EXPECT_EQ("copia.txt", exported.exportPath);
  const CommandLine none = ParseCommandLine({});
  EXPECT_EQ(CommandAction::kDump, none.action);
  EXPECT_EQ(OutputForm::kMessages, none.form);
  EXPECT_EQ(0u, none.record);
  EXPECT_EQ(OutputForm::kCount, ParseCommandLine({"--count", "--count"}).form);
}

// Near misses mark the limits: month 13 and day 32 are each one past the range, 24-01-01 is too
// short, and +3 fails because a sign is no digit. Rows without a problem expect empty strings, as
// do two forms given together.
TEST(CommandLineTest, RefusesWhatItCannotTake) {
  const struct {
    std::vector<std::string> arguments;
    CommandAction action;
    UsageProblem problem;
    const char* argument;
    const char* value;
  } cases[] = {
      {{"--help"}, CommandAction::kHelp, UsageProblem::kNone, "", ""},
      {{"--bogus", "-h"}, CommandAction::kHelp, UsageProblem::kNone, "", ""},  // help wins, wherever it stands
      {{"--list", "--version"}, CommandAction::kVersion, UsageProblem::kNone, "", ""},
      {{"--text", "--help"}, CommandAction::kDump, UsageProblem::kNone, "", ""},  // a value, not an option
      {{"--bogus"}, CommandAction::kBadUsage, UsageProblem::kUnknownOption, "--bogus", ""},
      {{"-d"}, CommandAction::kBadUsage, UsageProblem::kUnknownOption, "-d", ""},
      {{"--area"}, CommandAction::kBadUsage, UsageProblem::kMissingValue, "--area", ""},
      {{"-o"}, CommandAction::kBadUsage, UsageProblem::kMissingValue, "-o", ""},
      {{"--since", "05/01/1994"}, CommandAction::kBadUsage, UsageProblem::kBadDate, "--since", "05/01/1994"},
      {{"--until=2024-13-01"}, CommandAction::kBadUsage, UsageProblem::kBadDate, "--until", "2024-13-01"},
      {{"--since", "2024-01-32"}, CommandAction::kBadUsage, UsageProblem::kBadDate, "--since", "2024-01-32"},
      {{"--since", "24-01-01"}, CommandAction::kBadUsage, UsageProblem::kBadDate, "--since", "24-01-01"},
      {{"--record", "0"}, CommandAction::kBadUsage, UsageProblem::kBadRecord, "--record", "0"},
      {{"--record", "4294967296"}, CommandAction::kBadUsage, UsageProblem::kBadRecord, "--record", "4294967296"},
      {{"--record", "+3"}, CommandAction::kBadUsage, UsageProblem::kBadRecord, "--record", "+3"},
      {{"--list", "--count"}, CommandAction::kBadUsage, UsageProblem::kFormsTogether, "", ""},
      {{"--count", "-o", "x"}, CommandAction::kBadUsage, UsageProblem::kFormsTogether, "", ""},
      {{"NOTICIAS"}, CommandAction::kBadUsage, UsageProblem::kExtraArgument, "NOTICIAS", ""},
      {{"--", "x"}, CommandAction::kBadUsage, UsageProblem::kExtraArgument, "x", ""},
      {{"--bogus", "--record", "x"},
       CommandAction::kBadUsage,
       UsageProblem::kUnknownOption,
       "--bogus",
       ""},  // the first
  };
  for (const auto& c : cases) {
    // Names the failing row by its arguments, since the rows share the checks below and EXPECT_EQ
    // goes on after a failure.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(c.action, line.action);
    EXPECT_EQ(c.problem, line.problem);
    // One side is a std::string, so the texts are compared, not the pointers.
    EXPECT_EQ(c.argument, line.problemArgument);
    EXPECT_EQ(c.value, line.problemValue);
  }
}

}  // namespace
}  // namespace dump
