#ifndef TERMINAL_TTY_DEVICE_H_
#define TERMINAL_TTY_DEVICE_H_

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "text/output_charset.h"

namespace terminal {

// Opens the user's terminal for drawing and for keys: /dev/tty, else the terminal that standard
// input is on. -1 when the program has no terminal.
int OpenUserTerminal();

// The user's terminal device, through which the screen draws and the keyboard reads. While keys
// are read raw or the cursor is hidden, SIGTERM, SIGHUP and SIGINT first put the terminal mode and
// the cursor back and then end the program as they would have. One device at a time.
class TtyDevice {
 public:
  // Takes over `descriptor` (-1: no terminal, and every operation does nothing) and closes it.
  // `charset` is that of the user's locale, in which text is drawn.
  TtyDevice(int descriptor, text::OutputCharset charset);
  // Leaves raw mode, shows the cursor and puts the former signal handlers back.
  ~TtyDevice();
  TtyDevice(const TtyDevice&) = delete;
  TtyDevice& operator=(const TtyDevice&) = delete;

  bool IsOpen() const { return descriptor >= 0; }
  int Descriptor() const { return descriptor; }
  const text::OutputCharset& Charset() const { return charset; }
  // The terminal itself decodes UTF-8 (its IUTF8 mode, which a Linux virtual console has in UTF-8
  // mode), whatever the locale says.
  bool DecodesUtf8() const;

  // Writes every byte, through interruptions and short writes. False when the terminal is gone.
  bool Write(std::string_view bytes) const;
  // The window's size in cells; false when the terminal does not tell it.
  bool WindowSize(int& columns, int& rows) const;

  // Keys from now on come one by one, without echo, and Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-V are
  // keys like any other; keys typed before are dropped. False, changing nothing, when the
  // descriptor is no terminal.
  bool EnterRawMode();
  // The mode from before EnterRawMode again; keys typed but not read are dropped.
  void LeaveRawMode();
  void HideCursor();
  void ShowCursor();

 private:
  int descriptor;
  text::OutputCharset charset;
  bool handlersInstalled = false;
  struct ::sigaction formerHandlers[3];  // SIGTERM, SIGHUP, SIGINT as they were
};

}  // namespace terminal

#endif  // TERMINAL_TTY_DEVICE_H_
