/*
 * Runs command lines through ParseDumpRequest and compares the resulting DumpRequest with what is
 * expected; no archive or console is involved. The tests follow the parser's own order: a standard
 * option returns at once, then options and forms are read, and the typed texts go into CP437 last.
 * Sound lines are checked field by field, while standard options and refusals are tables with one
 * command line per row.
 */
#include "dump/dump_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dump {
namespace {

// The locale of every case that goes through Parse, so the \x bytes in those arguments are UTF-8;
// its name is also what a kNotInLocale refusal carries as its value.
const text::OutputCharset kUtf8 = text::OutputCharset::Utf8();

DumpRequest Parse(const std::vector<std::string>& arguments) { return ParseDumpRequest(arguments, kUtf8); }

TEST(DumpRequestTest, TakesFiltersFormsAndTheirValues) {
  // The closing "--" is the last of 19 arguments: end is 18, and since end + 1 is not below 19
  // nothing counts as following it.
  const DumpRequest request = Parse({"--area", "NOTICIAS", "--from=Juan", "--from", "2:341", "--to", "-x", "--subject",
                                     "reuni\xC3\xB3n", "--text", "", "--text=--help", "--since", "1994-01-05",
                                     "--until=2024-12-31", "--record", "4294967295", "--list", "--"});
  EXPECT_EQ(platform::StandardOption::kNone, request.standardOption);
  EXPECT_FALSE(request.refusal);
  EXPECT_EQ(OutputForm::kList, request.form);
  EXPECT_EQ(std::vector<std::string>{"NOTICIAS"}, request.areas);
  EXPECT_EQ((std::vector<std::string>{"Juan", "2:341"}), request.senders);  // both must hold
  EXPECT_EQ(std::vector<std::string>{"-x"}, request.recipients);            // a value, whatever it begins with
  EXPECT_EQ(std::vector<std::string>{"reuni\xA2n"}, request.subjects);      // typed in UTF-8, kept in CP437
  EXPECT_EQ((std::vector<std::string>{"", "--help"}), request.bodyTexts);   // after '=', a text like any other
  EXPECT_EQ("19940105", request.since);
  EXPECT_EQ("20241231", request.until);
  // The largest number taken: its ten digits pass the length check, and the 64-bit sum equals
  // 0xFFFFFFFF, the upper limit.
  EXPECT_EQ(std::optional<std::uint32_t>(4294967295u), request.record);

  // Only an argument that is exactly "--" ends the options, so "--area=--" is still split at its
  // '=' and gives the text "--".
  const DumpRequest exported = Parse({"-o", "copia.txt", "--area=--"});
  EXPECT_EQ(OutputForm::kExport, exported.form);
  EXPECT_EQ("copia.txt", exported.exportPath);
  EXPECT_EQ(std::vector<std::string>{"--"}, exported.areas);
  const DumpRequest none = Parse({});
  EXPECT_FALSE(none.refusal);
  EXPECT_EQ(OutputForm::kMessages, none.form);
  EXPECT_EQ(std::nullopt, none.record);
  // The same form twice is no conflict, because setForm refuses only a form that differs from the
  // one already given.
  EXPECT_EQ(OutputForm::kCount, Parse({"--count", "--count"}).form);
  EXPECT_EQ(OutputForm::kJson, Parse({"--json"}).form);

  // Typed in the locale's set: in ISO-8859-1, ó is the byte F3, and Á (C1), which CP437 lacks,
  // is taken as á.
  const DumpRequest latin1 = ParseDumpRequest({"--subject", "reuni\xF3n", "--to", "IB\xC1\xD1"},
                                              text::OutputCharset::ForCodeset("ISO-8859-1"));
  EXPECT_EQ(std::vector<std::string>{"reuni\xA2n"}, latin1.subjects);
  // Ñ goes from the byte D1 to A5, its own place in CP437.
  EXPECT_EQ(std::vector<std::string>{"IB\xA0\xA5"}, latin1.recipients);
}

TEST(DumpRequestTest, StandardOptionsAnswerWhereverTheyStandBeforeTheEnd) {
  const struct {
    std::vector<std::string> arguments;
    // With kNone the line goes on to be parsed and may still be refused, as "--" followed by
    // "--help" is; the loop therefore checks for no refusal only in the other rows.
    platform::StandardOption answer;
  } cases[] = {
      {{"--help"}, platform::StandardOption::kHelp},
      {{"--bogus", "-h"}, platform::StandardOption::kHelp},  // after an unknown option
      {{"--list", "--version"}, platform::StandardOption::kVersion},
      {{"--text", "--help"}, platform::StandardOption::kHelp},  // where an option would take it as its value
      {{"--record", "x", "-o", "--version"}, platform::StandardOption::kVersion},
      {{"--text", "\xE2\x82\xAC", "-h"}, platform::StandardOption::kHelp},  // €, which CP437 lacks
      {{"--text=--help"}, platform::StandardOption::kNone},
      {{"--", "--help"}, platform::StandardOption::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const DumpRequest request = Parse(c.arguments);
    EXPECT_EQ(c.answer, request.standardOption);
    if (c.answer != platform::StandardOption::kNone) {
      EXPECT_FALSE(request.refusal);  // nothing else counts
    }
  }
}

// Each row names the first refusal only. In "--text", "--", "x" the end is at index 1, so --text
// lacks its value; the extra "x" is noticed later and does not replace that.
TEST(DumpRequestTest, RefusesWhatItCannotTake) {
  const struct {
    std::vector<std::string> arguments;
    UsageProblem problem;
    // Both texts are empty for kFormsTogether, which concerns no single argument.
    const char* argument;
    const char* value;
  } cases[] = {
      {{"--bogus"}, UsageProblem::kUnknownOption, "--bogus", ""},
      {{"-d"}, UsageProblem::kUnknownOption, "-d", ""},
      {{"-o=x"}, UsageProblem::kUnknownOption, "-o=x", ""},  // '=' only after a long option
      {{"--area"}, UsageProblem::kMissingValue, "--area", ""},
      {{"-o"}, UsageProblem::kMissingValue, "-o", ""},
      {{"--text", "--", "x"}, UsageProblem::kMissingValue, "--text", ""},  // "--" ends the options, even there
      {{"--since", "05/01/1994"}, UsageProblem::kBadDate, "--since", "05/01/1994"},
      {{"--until=2024-13-01"}, UsageProblem::kBadDate, "--until", "2024-13-01"},
      {{"--since", "2024-01-32"}, UsageProblem::kBadDate, "--since", "2024-01-32"},
      {{"--since", "24-01-01"}, UsageProblem::kBadDate, "--since", "24-01-01"},
      {{"--record", "0"}, UsageProblem::kBadRecord, "--record", "0"},
      {{"--record", "4294967296"}, UsageProblem::kBadRecord, "--record", "4294967296"},
      {{"--record", "+3"}, UsageProblem::kBadRecord, "--record", "+3"},
      {{"--list", "--count"}, UsageProblem::kFormsTogether, "", ""},
      {{"--count", "-o", "x"}, UsageProblem::kFormsTogether, "", ""},
      {{"--json", "--list"}, UsageProblem::kFormsTogether, "", ""},
      {{"NOTICIAS"}, UsageProblem::kExtraArgument, "NOTICIAS", ""},
      {{"--", "x"}, UsageProblem::kExtraArgument, "x", ""},
      {{"--list", "--", "--count", "y"}, UsageProblem::kExtraArgument, "--count", ""},
      {{"--bogus", "--record", "x"}, UsageProblem::kUnknownOption, "--bogus", ""},  // the first
      {{"--text", "\xE2\x82\xAC"}, UsageProblem::kNotCp437, "--text", ""},          // €
      {{"--from", "a\xFF"}, UsageProblem::kNotInLocale, "--from", "UTF-8"},         // no UTF-8; the set named
      // The texts are taken into CP437 only when the rest is sound, in the order of the usage text.
      {{"--text", "\xE2\x82\xAC", "--bogus"}, UsageProblem::kUnknownOption, "--bogus", ""},
      {{"--subject", "\xE2\x82\xAC", "--area", "\xE2\x82\xAC"}, UsageProblem::kNotCp437, "--area", ""},
  };
  for (const auto& c : cases) {
    // All rows share the same assertions, so the trace is what tells which command line failed.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const DumpRequest request = Parse(c.arguments);
    EXPECT_EQ(platform::StandardOption::kNone, request.standardOption);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty. A failure here leaves the test, so later rows are not run.
    ASSERT_TRUE(request.refusal);
    EXPECT_EQ(c.problem, request.refusal->problem);
    // The expected side is a const char* and the other a std::string, so the characters are
    // compared, not the pointers.
    EXPECT_EQ(c.argument, request.refusal->argument);
    EXPECT_EQ(c.value, request.refusal->value);
  }
}

}  // namespace
}  // namespace dump
