#ifndef PLATFORM_TERMINAL_BELL_SPEAKER_H_
#define PLATFORM_TERMINAL_BELL_SPEAKER_H_

#include "platform/speaker.h"
#include "platform/tty_device.h"

namespace platform {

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

}  // namespace platform

#endif  // PLATFORM_TERMINAL_BELL_SPEAKER_H_
