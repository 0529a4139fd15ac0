#ifndef TERMINAL_VIRTUAL_CONSOLE_SPEAKER_H_
#define TERMINAL_VIRTUAL_CONSOLE_SPEAKER_H_

#include "terminal/speaker.h"
#include "terminal/terminal_bell_speaker.h"
#include "terminal/tty_device.h"

namespace terminal {

// The PC speaker of a Linux virtual console, through the KIOCSOUND ioctl: each tone sounds for its
// duration. When the console refuses the ioctl the sequence rings the terminal's bell instead.
class VirtualConsoleSpeaker : public Speaker {
 public:
  explicit VirtualConsoleSpeaker(TtyDevice& tty) : device(tty), bell(tty) {}
  ~VirtualConsoleSpeaker() override { Silence(); }

  // The terminal is a virtual console, whose speaker this class can sound.
  static bool IsVirtualConsole(const TtyDevice& tty);

  void Tone(int toneHz, int durationMs) override;
  void Silence() override;

 private:
  TtyDevice& device;
  TerminalBellSpeaker bell;
};

}  // namespace terminal

#endif  // TERMINAL_VIRTUAL_CONSOLE_SPEAKER_H_
