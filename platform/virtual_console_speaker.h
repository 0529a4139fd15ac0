#ifndef PLATFORM_VIRTUAL_CONSOLE_SPEAKER_H_
#define PLATFORM_VIRTUAL_CONSOLE_SPEAKER_H_

#include "platform/speaker.h"
#include "platform/terminal_bell_speaker.h"
#include "platform/tty_device.h"

namespace platform {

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

}  // namespace platform

#endif  // PLATFORM_VIRTUAL_CONSOLE_SPEAKER_H_
