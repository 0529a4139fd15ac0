#ifndef TESTING_SCRIPTED_PROCESS_RUNNER_H_
#define TESTING_SCRIPTED_PROCESS_RUNNER_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/process_runner.h"

namespace platform {

// Runs no program: it answers the command lines the test scripted, and notes every one it was asked
// to run. A command line is the arguments joined by blanks; one that was not scripted is a program
// that is not installed.
class ScriptedProcessRunner : public ProcessRunner {
 public:
  void Answer(const std::string& commandLine, std::string output, ProgramRun result = ProgramRun::kSucceeded) {
    answers[commandLine] = {result, std::move(output)};
  }

  ProgramRun Run(const std::vector<std::string>& arguments, int /*waitMs*/, std::string& output) override {
    std::string commandLine;
    for (const std::string& argument : arguments) commandLine += (commandLine.empty() ? "" : " ") + argument;
    runs.push_back(commandLine);
    const auto answer = answers.find(commandLine);
    if (answer == answers.end()) {
      output.clear();
      return ProgramRun::kFailed;  // as the 127 of a program that is not on PATH
    }
    output = answer->second.second;
    return answer->second.first;
  }

  // Every command line run so far, in order.
  const std::vector<std::string>& Runs() const { return runs; }

 private:
  std::map<std::string, std::pair<ProgramRun, std::string>> answers;
  std::vector<std::string> runs;
};

}  // namespace platform

#endif  // TESTING_SCRIPTED_PROCESS_RUNNER_H_
