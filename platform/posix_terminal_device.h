#ifndef PLATFORM_POSIX_TERMINAL_DEVICE_H_
#define PLATFORM_POSIX_TERMINAL_DEVICE_H_

#include <signal.h>

#include "platform/terminal_device.h"

namespace platform {

// The user's terminal through its descriptor: termios for the mode, poll and read for the keys, the
// console's ioctls for its speaker. While the mode is raw or restore bytes are set, SIGTERM, SIGHUP
// and SIGINT first put the mode back and write the bytes, and then end the program as they would
// have; a signal the program was started to ignore stays ignored. One device at a time.
class PosixTerminalDevice : public TerminalDevice {
 public:
  // Opens the user's terminal: /dev/tty, else the terminal that standard input is on; or none.
  PosixTerminalDevice();
  // Takes over `descriptor` (-1: no terminal), which is closed with the device.
  explicit PosixTerminalDevice(int descriptor);
  // Leaves raw mode, writes the restore bytes and puts the former signal handlers back.
  ~PosixTerminalDevice() override;
  PosixTerminalDevice(const PosixTerminalDevice&) = delete;
  PosixTerminalDevice& operator=(const PosixTerminalDevice&) = delete;

  bool IsOpen() const { return descriptor >= 0; }
  TerminalFacts Facts() const;

  bool Write(std::string_view bytes) override;
  long Read(char* buffer, long count, int waitMs) override;
  bool EnterRawMode() override;
  void LeaveRawMode() override;
  void SetRestoreBytes(std::string_view bytes) override;
  bool PlayConsoleTone(int toneHz, int durationMs) override;

 private:
  int descriptor;
  bool handlersInstalled = false;
  struct ::sigaction formerHandlers[3];  // SIGTERM, SIGHUP, SIGINT as they were
};

}  // namespace platform

#endif  // PLATFORM_POSIX_TERMINAL_DEVICE_H_
