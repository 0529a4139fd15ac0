#include "dump/dump_request.h"

#include <algorithm>

#include "dump/typed_text.h"

namespace dump {
namespace {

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
  return value.substr(0, 4) + value.substr(5, 2) + value.substr(8, 2);
}

// A record number from 1 to the largest count a table can hold; none for anything else.
std::optional<std::uint32_t> RecordNumber(const std::string& value) {
  if (value.empty() || value.size() > 10 || !IsDigits(value, 0, value.size())) return std::nullopt;
  std::uint64_t parsed = 0;
  for (const char digit : value) parsed = parsed * 10 + static_cast<std::uint64_t>(digit - '0');
  if (parsed == 0 || parsed > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(parsed);
}

// The list a filter option adds its text to; null for an option that is no filter.
std::vector<std::string>* FilterTexts(DumpRequest& request, const std::string& option) {
  if (option == "--area") return &request.areas;
  if (option == "--from") return &request.senders;
  if (option == "--to") return &request.recipients;
  if (option == "--subject") return &request.subjects;
  if (option == "--text") return &request.bodyTexts;
  return nullptr;
}

bool TakesValue(const std::string& option) {
  return option == "--area" || option == "--from" || option == "--to" || option == "--subject" || option == "--text" ||
         option == "--since" || option == "--until" || option == "--record" || option == "-o";
}

// Takes the typed texts into CP437, the filters in the order of the usage text; the first option
// whose text is no text of the locale, or one that code page 437 cannot hold, refuses the line.
void TakeTextsIntoCp437(DumpRequest& request, const text::OutputCharset& charset) {
  const struct {
    const char* option;
    std::vector<std::string>& texts;
  } filters[] = {
      {"--area", request.areas},       {"--from", request.senders},   {"--to", request.recipients},
      {"--subject", request.subjects}, {"--text", request.bodyTexts},
  };
  for (const auto& filter : filters) {
    for (std::string& text : filter.texts) {
      std::string cp437;
      switch (TypedTextToCp437(charset, text, cp437)) {
        case TypedText::kTaken:
          break;
        case TypedText::kNotInLocale:
          request.refusal = UsageError{UsageProblem::kNotInLocale, filter.option, charset.Name()};
          return;
        case TypedText::kNotInCp437:
          request.refusal = UsageError{UsageProblem::kNotCp437, filter.option, std::string()};
          return;
      }
      text = cp437;
    }
  }
}

}  // namespace

DumpRequest ParseDumpRequest(const std::vector<std::string>& arguments, const text::OutputCharset& charset) {
  DumpRequest request;
  request.standardOption = platform::FindStandardOption(arguments);
  if (request.standardOption != platform::StandardOption::kNone) return request;

  // The first thing wrong is told.
  auto refuse = [&request](UsageProblem problem, const std::string& argument, const std::string& value) {
    if (!request.refusal) request.refusal = UsageError{problem, argument, value};
  };
  bool formGiven = false;
  auto setForm = [&](OutputForm form) {
    if (formGiven && request.form != form) refuse(UsageProblem::kFormsTogether, std::string(), std::string());
    request.form = form;
    formGiven = true;
  };

  const std::size_t end = static_cast<std::size_t>(
      std::find(arguments.begin(), arguments.end(), platform::kEndOfOptions) - arguments.begin());
  for (std::size_t index = 0; index < end; ++index) {
    const std::string& argument = arguments[index];
    if (argument == "--list") {
      setForm(OutputForm::kList);
      continue;
    }
    if (argument == "--count") {
      setForm(OutputForm::kCount);
      continue;
    }
    if (argument == "--json") {
      setForm(OutputForm::kJson);
      continue;
    }
    std::string option = argument;
    std::optional<std::string> value;
    const auto equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (!TakesValue(option)) {
      refuse(!argument.empty() && argument[0] == '-' ? UsageProblem::kUnknownOption : UsageProblem::kExtraArgument,
             argument, std::string());
      continue;
    }
    if (!value) {
      if (index + 1 == end) {
        refuse(UsageProblem::kMissingValue, option, std::string());
        break;
      }
      value = arguments[++index];
    }
    if (std::vector<std::string>* texts = FilterTexts(request, option)) {
      texts->push_back(*value);
    } else if (option == "--since" || option == "--until") {
      const std::string bound = DateBound(*value);
      if (bound.empty()) refuse(UsageProblem::kBadDate, option, *value);
      (option == "--since" ? request.since : request.until) = bound;
    } else if (option == "--record") {
      request.record = RecordNumber(*value);
      if (!request.record) refuse(UsageProblem::kBadRecord, option, *value);
    } else {
      setForm(OutputForm::kExport);
      request.exportPath = *value;
    }
  }
  // The options end at "--"; dumpmsg takes no names after them.
  if (end + 1 < arguments.size()) refuse(UsageProblem::kExtraArgument, arguments[end + 1], std::string());
  if (!request.refusal) TakeTextsIntoCp437(request, charset);
  return request;
}

}  // namespace dump
