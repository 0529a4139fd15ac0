#ifndef IMPORT_IMPORT_REQUEST_H_
#define IMPORT_IMPORT_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/standard_options.h"

namespace import {

// Why a command line is refused: the usage text is printed, and the run ends with kUsage.
enum class Refusal : std::uint8_t {
  kNoArguments,    // nothing at all: the title and the usage text go to standard output
  kUnknownOption,  // an argument before "--" that begins with '-' and is neither -d nor -D
  kNoFileName,     // options alone
};

// What one loadmsg command line asks for. A standard option is answered, and nothing else of the
// line counts; otherwise a refused line imports nothing, and a sound one is the import it describes:
// each export in turn, in the order given.
struct ImportRequest {
  std::vector<std::string> exportNames;  // as typed: another case is another file; at least one
  bool deleteAfter = false;              // -d: delete each export once every message in it is stored
  platform::StandardOption standardOption = platform::StandardOption::kNone;
  std::optional<Refusal> refusal = std::nullopt;
  std::string unknownOption = {};  // for Refusal::kUnknownOption, the argument refused
};

// The arguments after the program's path. --help, -h and --version answer wherever they stand
// before the first "--" (platform/standard_options.h), which ends the options. Before it -d and -D
// are the only options, anywhere among the file names; every other argument is a file name, the
// same name given twice included.
ImportRequest ParseImportRequest(const std::vector<std::string>& arguments);

}  // namespace import

#endif  // IMPORT_IMPORT_REQUEST_H_
