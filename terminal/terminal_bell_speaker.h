#ifndef TERMINAL_TERMINAL_BELL_SPEAKER_H_
#define TERMINAL_TERMINAL_BELL_SPEAKER_H_

#include "platform/terminal_device.h"
#include "terminal/speaker.h"

namespace terminal {

// The tones of a terminal emulator, which has no speaker: one BEL for each tone sequence, and no
// waiting, since nothing sounds for the durations.
class TerminalBellSpeaker : public Speaker {
 public:
  explicit TerminalBellSpeaker(platform::TerminalDevice& tty) : device(tty) {}
  void Tone(int toneHz, int durationMs) override;
  void Silence() override { ringing = false; }

 private:
  platform::TerminalDevice& device;
  bool ringing = false;  // the BEL of this sequence has gone out
};

}  // namespace terminal

#endif  // TERMINAL_TERMINAL_BELL_SPEAKER_H_
