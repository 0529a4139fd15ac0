#include "terminal/tty_device.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cassert>
#include <cstring>
#include <utility>

namespace terminal {
namespace {

constexpr char kHideCursor[] = "\x1B[?25l";
constexpr char kShowCursor[] = "\x1B[?25h";
constexpr int kRestoringSignals[] = {SIGTERM, SIGHUP, SIGINT};

// What a signal handler needs to put the terminal back. The mode is stored before the flag that
// says it is in force, so the handler never sees a half-written one.
volatile sig_atomic_t restoreDescriptor = -1;
volatile sig_atomic_t rawModeOn = 0;
volatile sig_atomic_t cursorHidden = 0;
struct termios savedMode;

void PutTerminalBack(int signalNumber) {
  const int saved = errno;
  if (restoreDescriptor >= 0) {
    if (rawModeOn) (void)tcsetattr(restoreDescriptor, TCSANOW, &savedMode);  // nothing else to try here
    if (cursorHidden) (void)!write(restoreDescriptor, kShowCursor, sizeof kShowCursor - 1);
  }
  errno = saved;
  // SA_RESETHAND has put the default action back: the signal now ends the program as it would have.
  (void)raise(signalNumber);
}

int SetMode(int descriptor, const struct termios& mode, int when) {
  int result;
  do {
    result = tcsetattr(descriptor, when, &mode);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

int OpenUserTerminal() {
  int descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (descriptor >= 0) return descriptor;
  // Without a controlling terminal, standard input may still be one.
  if (!isatty(STDIN_FILENO)) return -1;
  const char* name = ttyname(STDIN_FILENO);
  if (name == nullptr) return -1;
  descriptor = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  return descriptor;
}

TtyDevice::TtyDevice(int terminal, text::OutputCharset outputCharset)
    : descriptor(terminal), charset(std::move(outputCharset)) {
  if (descriptor < 0) return;
  assert(restoreDescriptor < 0 && "one terminal device at a time");
  restoreDescriptor = descriptor;
  for (int index = 0; index < 3; ++index) {
    struct ::sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = PutTerminalBack;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    (void)sigaction(kRestoringSignals[index], &action, &formerHandlers[index]);
    // A signal the caller had ignored (nohup) stays ignored.
    if (formerHandlers[index].sa_handler == SIG_IGN)
      (void)sigaction(kRestoringSignals[index], &formerHandlers[index], nullptr);
  }
  handlersInstalled = true;
}

TtyDevice::~TtyDevice() {
  if (descriptor < 0) return;
  LeaveRawMode();
  if (cursorHidden) ShowCursor();
  if (handlersInstalled) {
    for (int index = 0; index < 3; ++index) (void)sigaction(kRestoringSignals[index], &formerHandlers[index], nullptr);
  }
  restoreDescriptor = -1;
  (void)close(descriptor);  // everything written has reached the terminal already
}

bool TtyDevice::Write(std::string_view bytes) const {
  if (descriptor < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t moved = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    done += static_cast<std::size_t>(moved);
  }
  return true;
}

bool TtyDevice::DecodesUtf8() const {
  struct termios mode;
  return descriptor >= 0 && tcgetattr(descriptor, &mode) == 0 && (mode.c_iflag & IUTF8) != 0;
}

bool TtyDevice::WindowSize(int& columns, int& rows) const {
  struct winsize size;
  if (descriptor < 0 || ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TtyDevice::EnterRawMode() {
  if (descriptor < 0 || rawModeOn) return false;
  struct termios mode;
  if (tcgetattr(descriptor, &mode) != 0) return false;
  savedMode = mode;
  rawModeOn = 1;
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  // Without flow control Ctrl-S is a key too, instead of stopping the terminal's output.
  mode.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (SetMode(descriptor, mode, TCSAFLUSH) != 0) {
    rawModeOn = 0;
    return false;
  }
  return true;
}

void TtyDevice::LeaveRawMode() {
  if (descriptor < 0 || !rawModeOn) return;
  // If the mode cannot be set back the terminal is gone, and nobody is left to see it.
  (void)SetMode(descriptor, savedMode, TCSAFLUSH);
  rawModeOn = 0;
}

void TtyDevice::HideCursor() {
  if (descriptor < 0) return;
  cursorHidden = 1;
  (void)Write(kHideCursor);  // a terminal that is gone shows no cursor either
}

void TtyDevice::ShowCursor() {
  if (descriptor < 0) return;
  (void)Write(kShowCursor);  // as above
  cursorHidden = 0;
}

}  // namespace terminal
