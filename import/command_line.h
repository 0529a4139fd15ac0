#ifndef IMPORT_COMMAND_LINE_H_
#define IMPORT_COMMAND_LINE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace import {

// What a loadmsg command line asks for.
enum class CommandAction : std::uint8_t {
  kImport,       // import exportName
  kNoArguments,  // nothing at all: the usage text, on standard output
  kHelp,         // --help or -h: the usage text with every option, on standard output
  kVersion,      // --version: the program's name and version
  kBadUsage,     // an unknown option, or no file name: the usage text, on standard error
};

struct CommandLine {
  CommandAction action = CommandAction::kImport;
  bool deleteAfter = false;  // -d: delete the export once every message in it is stored
  bool hasExportName = false;
  std::string exportName;  // the first file name, as typed; later ones are ignored
};

// The arguments after the program's path as the import reads them: -d or -D anywhere, also with
// more characters after it, asks for the deletion; other switches are passed over; "--" ends the
// switches; the first other argument is the export's name. The action is kImport, or kNoArguments.
CommandLine ReadArguments(const std::vector<std::string>& arguments);

// The command line as the user typed it. Before "--", from left to right: --help, -h and --version
// answer at once; -d and -D are the only switches, and any other argument that begins with '-' is
// an unknown option (kBadUsage). A command line without a file name is kBadUsage too, unless it is
// empty (kNoArguments). Otherwise as ReadArguments reads it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace import

#endif  // IMPORT_COMMAND_LINE_H_
