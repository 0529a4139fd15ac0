#include "platform/descriptor_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace platform {
namespace {

// Everything that comes out of a pipe's reading end until it is closed at the other.
std::string ReadToEnd(int descriptor) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  return bytes;
}

TEST(DescriptorConsoleTest, EveryWriteArrivesWholeAndInOrder) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  std::string arrived;
  std::thread reader([&] { arrived = ReadToEnd(ends[0]); });
  // More than a pipe holds at once, so that the system takes it in several parts.
  std::string large;
  for (int index = 0; large.size() < 1024 * 1024; ++index) large += std::to_string(index) + '\n';
  {
    DescriptorConsole console(ends[1]);
    console.Write("first\n");
    console.Write(large);
    console.Write("");
    console.Write("last\n");
  }
  ASSERT_EQ(0, close(ends[1]));  // the console left it open
  reader.join();
  close(ends[0]);
  EXPECT_EQ("first\n" + large + "last\n", arrived);
}

TEST(DescriptorConsoleTest, AConsoleThatIsGoneIsLeftAlone) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  close(ends[0]);
  // Without the signal that would end the program, the write fails: nothing is left to do.
  struct sigaction ignore {
  }, former{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(0, sigaction(SIGPIPE, &ignore, &former));
  DescriptorConsole(ends[1]).Write("nobody reads this\n");
  DescriptorConsole(-1).Write("nor this\n");
  ASSERT_EQ(0, sigaction(SIGPIPE, &former, nullptr));
  close(ends[1]);
}

}  // namespace
}  // namespace platform
