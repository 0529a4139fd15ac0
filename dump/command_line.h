#ifndef DUMP_COMMAND_LINE_H_
#define DUMP_COMMAND_LINE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace dump {

// What a dumpmsg command line asks for.
enum class CommandAction : std::uint8_t {
  kDump,      // read the archive and print what matches
  kHelp,      // --help or -h: the usage text with every option, on standard output
  kVersion,   // --version: the program's name and version
  kBadUsage,  // something is wrong (`problem` says what): the reason and the usage text, on standard error
};

// How the messages that match are given.
enum class OutputForm : std::uint8_t {
  kMessages,  // each in the export layout, on standard output
  kList,      // --list: one line each
  kCount,     // --count: only how many
  kExport,    // -o FILE: the export itself, written into a new file
};

// What is wrong with a command line of kBadUsage.
enum class UsageProblem : std::uint8_t {
  kNone,
  kUnknownOption,  // `problemArgument` is the argument
  kMissingValue,   // the option `problemArgument` ends the command line
  kBadDate,        // `problemValue` of `problemArgument` is no YYYY-MM-DD
  kBadRecord,      // `problemValue` is no record number
  kFormsTogether,  // two of --list, --count and -o
  kExtraArgument,  // `problemArgument` is no option
};

struct CommandLine {
  CommandAction action = CommandAction::kDump;
  OutputForm form = OutputForm::kMessages;
  std::string exportPath;  // for kExport, as typed
  // The texts to look for, as typed, in the locale's character set; each one must be found.
  std::vector<std::string> areas, senders, recipients, subjects, bodyTexts;
  std::string since, until;  // YYYYMMDD, empty for no bound
  std::uint32_t record = 0;  // the one record asked for, 0 for all of them
  UsageProblem problem = UsageProblem::kNone;
  std::string problemArgument, problemValue;
};

// The arguments after the program's path. Options with a value take the next argument whatever it
// is, or the text after '=' (--area=NOTICIAS); a filter given again must hold too. --help, -h and
// --version answer at once, wherever they stand before "--"; after "--" nothing may follow.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace dump

#endif  // DUMP_COMMAND_LINE_H_
