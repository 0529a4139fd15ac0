#include "import/import_request.h"

namespace import {
namespace {

bool IsOption(const std::string& argument) { return !argument.empty() && argument[0] == '-'; }

ImportRequest Refused(Refusal refusal) {
  ImportRequest request;
  request.refusal = refusal;
  return request;
}

}  // namespace

ImportRequest ParseImportRequest(const std::vector<std::string>& arguments) {
  ImportRequest request;
  request.standardOption = platform::FindStandardOption(arguments);
  if (request.standardOption != platform::StandardOption::kNone) return request;
  if (arguments.empty()) return Refused(Refusal::kNoArguments);
  const std::string* exportName = nullptr;  // the first file name among the arguments
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == platform::kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && IsOption(argument)) {
      if (argument != "-d" && argument != "-D") return Refused(Refusal::kUnknownOption);
      request.deleteAfter = true;
    } else if (exportName == nullptr) {
      exportName = &argument;
    }
  }
  if (exportName == nullptr) return Refused(Refusal::kNoFileName);
  request.exportName = *exportName;
  return request;
}

}  // namespace import
