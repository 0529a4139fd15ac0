#ifndef TERMINAL_TERMINAL_BELL_SPEAKER_H_
#define TERMINAL_TERMINAL_BELL_SPEAKER_H_

#include "terminal/speaker.h"
#include "terminal/tty_device.h"

namespace terminal {

// The tones of a terminal emulator, which has no speaker: one BEL for each tone sequence, and no
// waiting, since nothing sounds for the durations.
class TerminalBellSpeaker : public Speaker {
 public:
  explicit TerminalBellSpeaker(TtyDevice& tty) : device(tty) {}
  void Tone(int toneHz, int durationMs) override;
  void Silence() override { ringing = false; }

 private:
  TtyDevice& device;
  bool ringing = false;  // the BEL of this sequence has gone out
};

}  // namespace terminal

#endif  // TERMINAL_TERMINAL_BELL_SPEAKER_H_
