/*
 * Turns the arguments into an ImportRequest in one pass, after two early answers: a standard
 * option, then an empty command line. A refusal is built on a fresh request, so names and a -d
 * gathered before the bad argument are dropped with the old one.
 */
#include "import/import_request.h"

namespace import {
namespace {

bool IsOption(const std::string& argument) { return !argument.empty() && argument[0] == '-'; }

ImportRequest Refused(Refusal refusal, const std::string& unknownOption = {}) {
  ImportRequest request;
  request.refusal = refusal;
  request.unknownOption = unknownOption;
  return request;
}

}  // namespace

ImportRequest ParseImportRequest(const std::vector<std::string>& arguments) {
  ImportRequest request;
  request.standardOption = platform::FindStandardOption(arguments);
  if (request.standardOption != platform::StandardOption::kNone) return request;
  if (arguments.empty()) return Refused(Refusal::kNoArguments);
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == platform::kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && IsOption(argument)) {
      if (argument != "-d" && argument != "-D") return Refused(Refusal::kUnknownOption, argument);
      request.deleteAfter = true;
    } else {
      request.exportNames.push_back(argument);
    }
  }
  // Reached after {"-d"} or {"--"}; {""} passes, since an empty argument counts as a name.
  if (request.exportNames.empty()) return Refused(Refusal::kNoFileName);
  return request;
}

}  // namespace import
