#ifndef TERMINAL_VIRTUAL_CONSOLE_SPEAKER_H_
#define TERMINAL_VIRTUAL_CONSOLE_SPEAKER_H_

#include "platform/terminal_device.h"
#include "terminal/speaker.h"
#include "terminal/terminal_bell_speaker.h"

namespace terminal {

// The PC speaker of a Linux virtual console (for a terminal whose facts say it has one): each tone
// sounds for its duration. When the console refuses a tone the sequence rings the terminal's bell
// instead. The speaker is silent again when this object ends.
class VirtualConsoleSpeaker : public Speaker {
 public:
  explicit VirtualConsoleSpeaker(platform::TerminalDevice& tty) : device(tty), bell(tty) {}
  ~VirtualConsoleSpeaker() override { Silence(); }

  void Tone(int toneHz, int durationMs) override;
  void Silence() override;

 private:
  platform::TerminalDevice& device;
  TerminalBellSpeaker bell;
};

}  // namespace terminal

#endif  // TERMINAL_VIRTUAL_CONSOLE_SPEAKER_H_
