#include "terminal/virtual_console_speaker.h"

#include <errno.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>

namespace terminal {
namespace {

constexpr long kTimerHz = 1193180;  // the PC's programmable interval timer, which drives the speaker

void WaitMs(int durationMs) {
  timespec left{durationMs / 1000, static_cast<long>(durationMs % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool VirtualConsoleSpeaker::IsVirtualConsole(const TtyDevice& tty) {
  int mode = 0;
  return tty.IsOpen() && ioctl(tty.Descriptor(), KDGETMODE, &mode) == 0;
}

void VirtualConsoleSpeaker::Tone(int toneHz, int durationMs) {
  const long period = toneHz > 0 ? kTimerHz / toneHz : 0;
  if (!device.IsOpen() || ioctl(device.Descriptor(), KIOCSOUND, period) != 0) {
    bell.Tone(toneHz, durationMs);
    return;
  }
  WaitMs(durationMs);
}

void VirtualConsoleSpeaker::Silence() {
  if (device.IsOpen()) (void)ioctl(device.Descriptor(), KIOCSOUND, 0);  // refused only where no tone started
  bell.Silence();
}

}  // namespace terminal
