/*
 * Asks the terminal driver for the window width, with 0 for every failure.
 */
#include "platform/terminal_columns.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

int TerminalColumns(int descriptor) {
  if (isatty(descriptor) != 1) return 0;
  struct winsize size {};
  if (ioctl(descriptor, TIOCGWINSZ, &size) != 0) return 0;
  // Already 0 for a terminal without a set size.
  return size.ws_col;
}

}  // namespace platform
