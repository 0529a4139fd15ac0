#include "platform/posix_terminal_device.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/retry_interrupted.h"

namespace platform {
namespace {

constexpr int kRestoringSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr unsigned kTtyMajor = 4;  // the kernel's major number of /dev/tty1 to /dev/tty63
constexpr unsigned kLastVirtualConsole = 63;
constexpr long kTimerHz = 1193180;  // the PC's programmable interval timer, which drives the speaker

// What a signal handler needs to put the terminal back. The mode and the bytes are stored before
// the flag or the length that says they are in force, so the handler never sees half of them.
volatile sig_atomic_t restoreDescriptor = -1;
volatile sig_atomic_t rawModeOn = 0;
struct termios savedMode;
char restoreBytes[kLargestRestoreBytes];
volatile sig_atomic_t restoreLength = 0;

void PutTerminalBack(int signalNumber) {
  const int saved = errno;
  if (restoreDescriptor >= 0) {
    if (rawModeOn) (void)tcsetattr(restoreDescriptor, TCSANOW, &savedMode);  // nothing else to try here
    if (restoreLength > 0) (void)!write(restoreDescriptor, restoreBytes, static_cast<std::size_t>(restoreLength));
  }
  errno = saved;
  // SA_RESETHAND has put the default action back: the signal now ends the program as it would have.
  (void)raise(signalNumber);
}

int SetMode(int descriptor, const struct termios& mode) {
  return RetryInterrupted([&] { return tcsetattr(descriptor, TCSAFLUSH, &mode); });
}

int OpenUserTerminal() {
  int descriptor = RetryInterrupted([] { return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
  if (descriptor >= 0) return descriptor;
  // Without a controlling terminal, standard input may still be one.
  if (!isatty(STDIN_FILENO)) return -1;
  const char* name = ttyname(STDIN_FILENO);
  if (name == nullptr) return -1;
  descriptor = RetryInterrupted([name] { return open(name, O_RDWR | O_NOCTTY | O_CLOEXEC); });
  return descriptor;
}

void WaitMs(int durationMs) {
  timespec left{durationMs / 1000, static_cast<long>(durationMs % 1000) * 1000000L};
  // After an interruption the wait goes on for what is left of it.
  (void)RetryInterrupted([&left] { return nanosleep(&left, &left); });
}

}  // namespace

PosixTerminalDevice::PosixTerminalDevice() : PosixTerminalDevice(OpenUserTerminal()) {}

PosixTerminalDevice::PosixTerminalDevice(int terminal) : descriptor(terminal) {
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

PosixTerminalDevice::~PosixTerminalDevice() {
  if (descriptor < 0) return;
  LeaveRawMode();
  if (restoreLength > 0) {
    (void)Write(std::string_view(restoreBytes, static_cast<std::size_t>(restoreLength)));  // a gone one needs none
    restoreLength = 0;
  }
  if (handlersInstalled) {
    for (int index = 0; index < 3; ++index) (void)sigaction(kRestoringSignals[index], &formerHandlers[index], nullptr);
  }
  restoreDescriptor = -1;
  (void)close(descriptor);  // everything written has reached the terminal already
}

TerminalFacts PosixTerminalDevice::Facts() const {
  TerminalFacts facts;
  if (descriptor < 0) return facts;
  struct winsize size;
  if (ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0) {
    facts.columns = size.ws_col;
    facts.rows = size.ws_row;
  }
  struct termios mode;
  facts.decodesUtf8 = tcgetattr(descriptor, &mode) == 0 && (mode.c_iflag & IUTF8) != 0;
  unsigned int device = 0;
  if (ioctl(descriptor, TIOCGDEV, &device) == 0 && major(device) == kTtyMajor && minor(device) >= 1 &&
      minor(device) <= kLastVirtualConsole) {
    facts.virtualConsole = static_cast<int>(minor(device));
  }
  int consoleMode = 0;
  facts.hasConsoleSpeaker = ioctl(descriptor, KDGETMODE, &consoleMode) == 0;
  return facts;
}

bool PosixTerminalDevice::Write(std::string_view bytes) {
  if (descriptor < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t moved = RetryInterrupted([&] { return write(descriptor, bytes.data() + done, bytes.size() - done); });
    if (moved <= 0) return false;
    done += static_cast<std::size_t>(moved);
  }
  return true;
}

long PosixTerminalDevice::Read(char* buffer, long count, int waitMs) {
  if (descriptor < 0) return -1;
  if (waitMs >= 0) {
    pollfd ready{descriptor, POLLIN, 0};
    const int polled = RetryInterrupted([&] { return poll(&ready, 1, waitMs); });
    if (polled == 0) return 0;
    if (polled < 0 || (ready.revents & POLLIN) == 0) return -1;  // hung up or failed, with nothing to read
  }
  const ssize_t moved = RetryInterrupted([&] { return read(descriptor, buffer, static_cast<std::size_t>(count)); });
  return moved > 0 ? static_cast<long>(moved) : -1;
}

bool PosixTerminalDevice::EnterRawMode() {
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
  if (SetMode(descriptor, mode) != 0) {
    rawModeOn = 0;
    return false;
  }
  return true;
}

void PosixTerminalDevice::LeaveRawMode() {
  if (descriptor < 0 || !rawModeOn) return;
  // If the mode cannot be set back the terminal is gone, and nobody is left to see it.
  (void)SetMode(descriptor, savedMode);
  rawModeOn = 0;
}

void PosixTerminalDevice::SetRestoreBytes(std::string_view bytes) {
  if (descriptor < 0) return;
  restoreLength = 0;
  const std::size_t kept = std::min(bytes.size(), kLargestRestoreBytes);
  if (kept > 0) std::memcpy(restoreBytes, bytes.data(), kept);
  restoreLength = static_cast<sig_atomic_t>(kept);
}

bool PosixTerminalDevice::PlayConsoleTone(int toneHz, int durationMs) {
  if (descriptor < 0) return false;
  const long period = toneHz > 0 ? kTimerHz / toneHz : 0;
  if (ioctl(descriptor, KIOCSOUND, period) != 0) return false;
  if (durationMs > 0) WaitMs(durationMs);
  return true;
}

}  // namespace platform
