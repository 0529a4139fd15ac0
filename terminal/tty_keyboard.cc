#include "terminal/tty_keyboard.h"

namespace terminal {
namespace {

// The bytes of one key arrive together; a pause this long ends the key.
constexpr int kRestOfKeyWaitMs = 50;

// Takes and drops what arrives until the terminal has been quiet for a moment.
void DropRestOfKey(platform::TerminalDevice& device) {
  char buffer[64];
  while (device.Read(buffer, sizeof buffer, kRestOfKeyWaitMs) > 0) {
  }
}

}  // namespace

int TtyKeyboard::ReadKey() {
  if (!device.EnterRawMode()) return -1;
  char key = 0;
  const long moved = device.Read(&key, 1, -1);
  if (moved == 1) DropRestOfKey(device);
  device.LeaveRawMode();
  return moved == 1 ? static_cast<unsigned char>(key) : -1;
}

}  // namespace terminal
