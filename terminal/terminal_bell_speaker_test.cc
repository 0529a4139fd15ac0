#include "terminal/terminal_bell_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace terminal {
namespace {

TEST(TerminalBellSpeakerTest, OneBellPerToneSequence) {
  int ends[2];
  ASSERT_EQ(0, pipe2(ends, O_NONBLOCK));
  {
    TtyDevice device(ends[1], text::OutputCharset::Utf8());
    TerminalBellSpeaker speaker(device);
    speaker.Tone(100, 75);
    speaker.Tone(900, 100);
    speaker.Silence();
    speaker.Tone(300, 300);
    speaker.Silence();
  }
  char buffer[16];
  const ssize_t moved = read(ends[0], buffer, sizeof buffer);
  close(ends[0]);
  EXPECT_EQ("\a\a", std::string(buffer, moved > 0 ? static_cast<std::size_t>(moved) : 0));
}

}  // namespace
}  // namespace terminal
