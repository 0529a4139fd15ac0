/*
 * Runs real shell commands through PosixProcessRunner and compares the outcome and the captured
 * output with what each script must give. Two tables cover programs that end by themselves and
 * programs that have to be killed. The last test changes how the whole test process treats
 * SIGCHLD, and sets it back before it checks the result.
 */
#include "platform/posix_process_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int kWaitMs = 10000;  // far more than any of these programs takes

TEST(PosixProcessRunnerTest, GivesStandardOutputAndHowTheProgramEnded) {
  const struct {
    std::vector<std::string> arguments;
    ProgramRun result;
    const char* output;
    const char* why;
  } cases[] = {
      {{"sh", "-c", "printf 'one\\ntwo'"}, ProgramRun::kSucceeded, "one\ntwo", "found on PATH, output kept whole"},
      {{"sh", "-c", "printf '%s|' \"$@\"", "sh", "a b", "*", "$HOME"},
       ProgramRun::kSucceeded,
       "a b|*|$HOME|",
       "arguments go as they are, without a shell"},
      {{"sh", "-c", "echo lost >&2; cat"}, ProgramRun::kSucceeded, "", "standard error and input are /dev/null"},
      {{"sh", "-c", "printf part; exit 3"}, ProgramRun::kFailed, "part", "another exit code, with its output"},
      {{"sh", "-c", "kill -9 $$"}, ProgramRun::kFailed, "", "ended by a signal"},
      {{"no-such-program-anywhere"}, ProgramRun::kFailed, "", "not on PATH"},
      {{}, ProgramRun::kNotStarted, "", "no program at all"},
  };
  PosixProcessRunner runner;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Run must drop this text even for the empty argument list, where it returns before making a
    // process.
    std::string output = "left from before";
    EXPECT_EQ(c.result, runner.Run(c.arguments, kWaitMs, output));
    EXPECT_EQ(c.output, output);
  }
}

TEST(PosixProcessRunnerTest, ProgramThatDoesNotEndInTimeIsKilled) {
  // With exec the shell's own process becomes sleep or yes, so the SIGKILL sent to the child ends
  // the program itself.
  const struct {
    const char* script;
    std::string outputBegins;
  } cases[] = {
      {"printf started; exec sleep 60", "started"},  // quiet after its first bytes
      {"exec yes", "y\ny\n"},                        // writing without end
  };
  PosixProcessRunner runner;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string output;
    // The silent sleep runs into poll's timeout, while yes keeps the pipe readable and is stopped
    // by the deadline check before each poll.
    EXPECT_EQ(ProgramRun::kTimedOut, runner.Run({"sh", "-c", c.script}, 200, output));
    EXPECT_EQ(c.outputBegins, output.substr(0, c.outputBegins.size()));
  }
}

// A program started with SIGCHLD ignored, as some parents start their tools, still reads its
// children's output.
TEST(PosixProcessRunnerTest, ReadsTheOutputWhereChildrenEndUnseen) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction former {};
  ASSERT_EQ(0, sigaction(SIGCHLD, &ignore, &former));
  PosixProcessRunner runner;
  std::string output;
  const ProgramRun result = runner.Run({"sh", "-c", "printf '80 25'"}, kWaitMs, output);
  // Left ignored, SIGCHLD would make failing programs in later tests count as kSucceeded, since
  // waitpid could not give their exit codes.
  ASSERT_EQ(0, sigaction(SIGCHLD, &former, nullptr));
  EXPECT_EQ(ProgramRun::kSucceeded, result);
  EXPECT_EQ("80 25", output);
}

}  // namespace
}  // namespace platform
