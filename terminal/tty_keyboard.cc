#include "terminal/tty_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace terminal {
namespace {

// The bytes of one key arrive together; a pause this long ends the key.
constexpr int kRestOfKeyWaitMs = 50;

// Reads and drops what arrives until the terminal has been quiet for a moment.
void DropRestOfKey(int descriptor) {
  char buffer[64];
  for (;;) {
    pollfd ready{descriptor, POLLIN, 0};
    const int polled = poll(&ready, 1, kRestOfKeyWaitMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready.revents & POLLIN) == 0) return;
    const ssize_t moved = read(descriptor, buffer, sizeof buffer);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return;
  }
}

}  // namespace

int TtyKeyboard::ReadKey() {
  if (!device.EnterRawMode()) return -1;
  unsigned char key = 0;
  ssize_t moved;
  do {
    moved = read(device.Descriptor(), &key, 1);
  } while (moved < 0 && errno == EINTR);
  if (moved == 1) DropRestOfKey(device.Descriptor());
  device.LeaveRawMode();
  return moved == 1 ? key : -1;
}

}  // namespace terminal
