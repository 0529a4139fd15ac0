/*
 * Checks that two tones before a Silence ring one BEL between them, and that a tone after it rings
 * a second one.
 */
#include "terminal/terminal_bell_speaker.h"

#include <gtest/gtest.h>

#include "testing/memory_terminal_device.h"

namespace terminal {
namespace {

TEST(TerminalBellSpeakerTest, OneBellPerToneSequence) {
  platform::MemoryTerminalDevice device;
  TerminalBellSpeaker speaker(device);
  speaker.Tone(100, 75);
  speaker.Tone(900, 100);
  speaker.Silence();
  speaker.Tone(300, 300);
  speaker.Silence();
  EXPECT_EQ("\a\a", device.TakeOutput());
}

}  // namespace
}  // namespace terminal
