#include "terminal/virtual_console_speaker.h"

namespace terminal {

void VirtualConsoleSpeaker::Tone(int toneHz, int durationMs) {
  if (!device.PlayConsoleTone(toneHz, durationMs)) bell.Tone(toneHz, durationMs);
}

void VirtualConsoleSpeaker::Silence() {
  (void)device.PlayConsoleTone(0, 0);  // refused only where no tone started
  bell.Silence();
}

}  // namespace terminal
