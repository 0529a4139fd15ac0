#include "terminal/virtual_console_speaker.h"

#include <gtest/gtest.h>

#include "testing/memory_terminal_device.h"

namespace terminal {
namespace {

// Two tone sequences, as the capture program plays them; the speaker ends silent.
void PlayTwoSequences(platform::MemoryTerminalDevice& device) {
  VirtualConsoleSpeaker speaker(device);
  speaker.Tone(1000, 100);
  speaker.Tone(1500, 100);
  speaker.Silence();
  speaker.Tone(300, 300);
}

TEST(VirtualConsoleSpeakerTest, TonesOnTheConsolesSpeakerOrOneBellPerSequence) {
  platform::MemoryTerminalDevice console;
  console.AddConsoleSpeaker();
  PlayTwoSequences(console);
  EXPECT_EQ("1000/100 1500/100 0/0 300/300 0/0", console.Tones());  // silent again at the end
  EXPECT_EQ("", console.TakeOutput());

  platform::MemoryTerminalDevice refusing;  // a console that refuses its speaker
  PlayTwoSequences(refusing);
  EXPECT_EQ("", refusing.Tones());
  EXPECT_EQ("\a\a", refusing.TakeOutput());
}

}  // namespace
}  // namespace terminal
