#ifndef DUMP_DUMP_REQUEST_H_
#define DUMP_DUMP_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/standard_options.h"
#include "text/output_charset.h"

namespace dump {

// How the messages that match are given.
enum class OutputForm : std::uint8_t {
  kMessages,  // each in the export layout, on standard output
  kList,      // --list: one line each
  kCount,     // --count: only how many
  kJson,      // --json: one JSON object each, a line of its own
  kExport,    // -o FILE: the export itself, written into a new file
};

// What makes a command line refused.
enum class UsageProblem : std::uint8_t {
  kUnknownOption,  // `argument` is the argument
  kMissingValue,   // the option `argument` ends the command line, or stands right before "--"
  kBadDate,        // `value` of `argument` is no YYYY-MM-DD
  kBadRecord,      // `value` is no record number
  kFormsTogether,  // two of --list, --count, --json and -o
  kExtraArgument,  // `argument` is no option
  kNotInLocale,    // the text of the option `argument` is no text in the locale's character set,
                   // whose name is `value`
  kNotCp437,       // the text of the option `argument` holds a character that code page 437 lacks
};

// The first thing wrong with a command line, with the argument and the value it concerns, as typed.
struct UsageError {
  UsageProblem problem;
  std::string argument;
  std::string value;
};

// What one dumpmsg command line asks for. A standard option is answered, and nothing else of the
// line counts; otherwise a refused line reads nothing, and a sound one is the run it describes.
struct DumpRequest {
  platform::StandardOption standardOption = platform::StandardOption::kNone;
  std::optional<UsageError> refusal;
  OutputForm form = OutputForm::kMessages;
  std::string exportPath;  // the file of kExport, as typed
  // The texts to look for, in CP437; each one must be found.
  std::vector<std::string> areas, senders, recipients, subjects, bodyTexts;
  std::string since, until;             // YYYYMMDD, empty for no bound
  std::optional<std::uint32_t> record;  // the one record asked for, from 1; all of them without it
};

// The arguments after the program's path. --help, -h and --version answer wherever they stand
// before the first "--" (platform/standard_options.h), which ends the options: nothing may follow
// it. Options with a value take the next argument before it whatever that is, or the text after '='
// (--area=NOTICIAS); a filter given again must hold too. The texts are typed in `charset`, that of
// the user's locale, and taken into CP437 once the rest of the line is sound.
DumpRequest ParseDumpRequest(const std::vector<std::string>& arguments, const text::OutputCharset& charset);

}  // namespace dump

#endif  // DUMP_DUMP_REQUEST_H_
