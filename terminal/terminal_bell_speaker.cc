#include "terminal/terminal_bell_speaker.h"

namespace terminal {

void TerminalBellSpeaker::Tone(int /*toneHz*/, int /*durationMs*/) {
  if (ringing) return;
  ringing = true;
  (void)device.Write("\a");  // a terminal that is gone rings no bell
}

}  // namespace terminal
