#ifndef PLATFORM_TERMINAL_DEVICE_H_
#define PLATFORM_TERMINAL_DEVICE_H_

#include <cstddef>
#include <string_view>

namespace platform {

// What the user's terminal tells of itself. Without a terminal, every field is as given here.
struct TerminalFacts {
  int columns = 0;  // the window's size in cells; both 0 when the terminal does not tell it
  int rows = 0;
  // The terminal decodes UTF-8 itself, whatever the locale says (its IUTF8 mode, which a Linux
  // virtual console in UTF-8 mode has).
  bool decodesUtf8 = false;
  int virtualConsole = 0;          // the Linux virtual console it is (1 for /dev/tty1); 0 for none
  bool hasConsoleSpeaker = false;  // a console whose PC speaker PlayConsoleTone sounds
};

// The most restore bytes a terminal device keeps (TerminalDevice::SetRestoreBytes).
constexpr std::size_t kLargestRestoreBytes = 32;

// The user's terminal device: the bytes that draw on it, the keys typed on it, its mode and the
// console's speaker. Without a terminal, nothing is written, read or sounded.
struct TerminalDevice {
  virtual ~TerminalDevice() = default;
  // Writes every byte. False when the terminal is gone.
  virtual bool Write(std::string_view bytes) = 0;
  // Waits at most `waitMs` (-1: for as long as it takes) for keys, and takes what has arrived, at
  // most `count` bytes. Gives the bytes taken, 0 when none came in time, -1 when the terminal is gone.
  virtual long Read(char* buffer, long count, int waitMs) = 0;
  // Keys from now on come byte by byte, without echo, and Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-V are keys
  // like any other; keys typed before are dropped. False, changing nothing, when the device is no
  // terminal or the mode is raw already.
  virtual bool EnterRawMode() = 0;
  // The mode from before EnterRawMode again; keys typed but not taken are dropped.
  virtual void LeaveRawMode() = 0;
  // Bytes that undo what the program changed on the terminal, such as a hidden cursor: they are
  // written when the device is closed, and when SIGTERM, SIGHUP or SIGINT end the program (after the
  // mode is put back). Empty: nothing to undo. At most kLargestRestoreBytes; the rest is dropped.
  virtual void SetRestoreBytes(std::string_view bytes) = 0;
  // Sounds the PC speaker of the virtual console at `toneHz` (0: silence) and returns after
  // `durationMs`. False at once, sounding nothing, where the terminal has no speaker or refuses it.
  virtual bool PlayConsoleTone(int toneHz, int durationMs) = 0;
};

}  // namespace platform

#endif  // PLATFORM_TERMINAL_DEVICE_H_
