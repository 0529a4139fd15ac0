/*
 * Turns the program's arguments into one CommandLine, in a single pass from left to right. Two
 * results are kept side by side: one takes the options as they come, the other the first problem
 * met. The pass goes on after a problem, because a later request for help or the version returns
 * at once and outweighs it. Dates and record numbers are checked here, while filter texts and the
 * export path are stored as typed.
 */
#include "dump/command_line.h"

namespace dump {
namespace {

constexpr char kEndOfOptions[] = "--";

// The length test comes first, so that no index runs past the end. A count of 0 passes, so
// RecordNumber turns an empty value away by itself.
bool IsDigits(const std::string& text, std::size_t from, std::size_t count) {
  if (text.size() < from + count) return false;
  for (std::size_t index = from; index < from + count; ++index) {
    if (text[index] < '0' || text[index] > '9') return false;
  }
  return true;
}

int TwoDigits(const std::string& text, std::size_t from) { return (text[from] - '0') * 10 + (text[from + 1] - '0'); }

// YYYY-MM-DD as YYYYMMDD; empty when it is none. The day is not checked against its month: as a
// bound, 2024-02-31 says what it means.
std::string DateBound(const std::string& value) {
  if (value.size() != 10 || !IsDigits(value, 0, 4) || value[4] != '-' || !IsDigits(value, 5, 2) || value[7] != '-' ||
      !IsDigits(value, 8, 2)) {
    return std::string();
  }
  const int month = TwoDigits(value, 5), day = TwoDigits(value, 8);
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::string();
  // 1994-01-05 becomes 19940105: at a fixed width with the year first, bounds compare as text in
  // date order.
  return value.substr(0, 4) + value.substr(5, 2) + value.substr(8, 2);
}

bool RecordNumber(const std::string& value, std::uint32_t& number) {
  // Ten digits are enough for 4294967295, and even 9999999999 fits 64 bits, so the sum below
  // cannot overflow before its range is checked. Leading zeros count among the ten.
  if (value.empty() || value.size() > 10 || !IsDigits(value, 0, value.size())) return false;
  std::uint64_t parsed = 0;
  for (const char digit : value) parsed = parsed * 10 + static_cast<std::uint64_t>(digit - '0');
  // 0 is refused because CommandLine uses it for all records. On failure `number` stays untouched.
  if (parsed == 0 || parsed > 0xFFFFFFFFu) return false;
  number = static_cast<std::uint32_t>(parsed);
  return true;
}

CommandLine Answer(CommandAction action) {
  CommandLine commandLine;
  commandLine.action = action;
  return commandLine;
}

// The list a filter option adds its text to; null for an option that is no filter.
std::vector<std::string>* FilterTexts(CommandLine& commandLine, const std::string& option) {
  if (option == "--area") return &commandLine.areas;
  if (option == "--from") return &commandLine.senders;
  if (option == "--to") return &commandLine.recipients;
  if (option == "--subject") return &commandLine.subjects;
  if (option == "--text") return &commandLine.bodyTexts;
  return nullptr;
}

// Must agree with the branches in ParseCommandLine: an option added here but handled neither there
// nor in FilterTexts would be taken for -o.
bool TakesValue(const std::string& option) {
  return option == "--area" || option == "--from" || option == "--to" || option == "--subject" || option == "--text" ||
         option == "--since" || option == "--until" || option == "--record" || option == "-o";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  // The first thing wrong, told unless --help or --version come after it.
  CommandLine refused;
  auto refuse = [&refused](UsageProblem problem, const std::string& argument, const std::string& value) {
    if (refused.action == CommandAction::kBadUsage) return;
    refused = Answer(CommandAction::kBadUsage);
    refused.problem = problem;
    refused.problemArgument = argument;
    refused.problemValue = value;
  };
  bool formGiven = false;
  auto setForm = [&](OutputForm form) {
    // Without formGiven the first --list would clash with the default kMessages. The same form
    // twice is no conflict.
    if (formGiven && commandLine.form != form) refuse(UsageProblem::kFormsTogether, std::string(), std::string());
    commandLine.form = form;
    formGiven = true;
  };

  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (argument == kEndOfOptions) {
      if (index + 1 < arguments.size()) refuse(UsageProblem::kExtraArgument, arguments[index + 1], std::string());
      break;
    }
    if (argument == "--help" || argument == "-h") return Answer(CommandAction::kHelp);
    if (argument == "--version") return Answer(CommandAction::kVersion);
    if (argument == "--list") {
      setForm(OutputForm::kList);
      continue;
    }
    if (argument == "--count") {
      setForm(OutputForm::kCount);
      continue;
    }
    std::string option = argument;
    std::string value;
    bool hasValue = false;
    const auto equals = argument.find('=');
    // Only the first '=' splits, so --subject=a=b looks for a=b, and --area= gives an empty value.
    // A single dash never splits: -o=x stays whole and is unknown.
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    if (!TakesValue(option)) {
      refuse(!argument.empty() && argument[0] == '-' ? UsageProblem::kUnknownOption : UsageProblem::kExtraArgument,
             argument, std::string());
      continue;
    }
    if (!hasValue) {
      if (index + 1 == arguments.size()) {
        refuse(UsageProblem::kMissingValue, option, std::string());
        break;
      }
      // Stepping over the value here keeps the loop from reading it as an option.
      value = arguments[++index];
    }
    if (std::vector<std::string>* texts = FilterTexts(commandLine, option)) {
      texts->push_back(value);
    } else if (option == "--since" || option == "--until") {
      const std::string bound = DateBound(value);
      if (bound.empty()) refuse(UsageProblem::kBadDate, option, value);
      (option == "--since" ? commandLine.since : commandLine.until) = bound;
    } else if (option == "--record") {
      if (!RecordNumber(value, commandLine.record)) refuse(UsageProblem::kBadRecord, option, value);
    } else {
      setForm(OutputForm::kExport);
      commandLine.exportPath = value;
    }
  }
  return refused.action == CommandAction::kBadUsage ? refused : commandLine;
}

}  // namespace dump
