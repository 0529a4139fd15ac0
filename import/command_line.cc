/*
 * Reads the command line in two passes: ParseCommandLine first looks for an argument that settles
 * the action by itself, and only if none does lets ReadArguments collect the deletion switch and
 * the name. ReadArguments refuses nothing, so the strict rules hold only for callers that come
 * through ParseCommandLine.
 */
#include "import/command_line.h"

namespace import {
namespace {

constexpr char kEndOfOptions[] = "--";

bool IsSwitch(const std::string& argument) { return !argument.empty() && argument[0] == '-'; }

CommandLine Answer(CommandAction action) {
  CommandLine commandLine;
  commandLine.action = action;
  return commandLine;
}

}  // namespace

CommandLine ReadArguments(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  if (arguments.empty()) commandLine.action = CommandAction::kNoArguments;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && IsSwitch(argument)) {
      if (argument.size() > 1 && (argument[1] == 'd' || argument[1] == 'D')) commandLine.deleteAfter = true;
    } else if (!commandLine.hasExportName) {
      // Used as typed: on Linux another case is another file.
      commandLine.exportName = argument;
      // The flag, not an empty exportName, tells that a name was taken: "" is no switch, so it
      // counts as a name and a later argument does not replace it.
      commandLine.hasExportName = true;
    }
  }
  return commandLine;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Answer(CommandAction::kNoArguments);
  for (const std::string& argument : arguments) {
    if (argument == kEndOfOptions) break;
    if (argument == "--help" || argument == "-h") return Answer(CommandAction::kHelp);
    if (argument == "--version") return Answer(CommandAction::kVersion);
    if (IsSwitch(argument) && argument != "-d" && argument != "-D") return Answer(CommandAction::kBadUsage);
  }
  CommandLine commandLine = ReadArguments(arguments);
  // Only the action changes here: for "-d" alone, deleteAfter stays true beside kBadUsage.
  if (!commandLine.hasExportName) commandLine.action = CommandAction::kBadUsage;
  return commandLine;
}

}  // namespace import
