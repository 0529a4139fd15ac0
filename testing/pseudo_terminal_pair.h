#ifndef TESTING_PSEUDO_TERMINAL_PAIR_H_
#define TESTING_PSEUDO_TERMINAL_PAIR_H_

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace terminal {

// A pseudo-terminal for the tests of the terminal backends: the program side (`terminal`), which a
// PosixTerminalDevice takes over, and the user's side, where keys go in and drawing comes out.
class PseudoTerminalPair {
 public:
  PseudoTerminalPair() {
    user = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (user < 0 || grantpt(user) != 0 || unlockpt(user) != 0) return;
    const char* name = ptsname(user);
    if (name != nullptr) terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminalPair() {
    if (terminal >= 0) close(terminal);
    if (user >= 0) close(user);
  }
  PseudoTerminalPair(const PseudoTerminalPair&) = delete;
  PseudoTerminalPair& operator=(const PseudoTerminalPair&) = delete;

  bool IsOpen() const { return user >= 0 && terminal >= 0; }
  // A descriptor of the program side that the caller owns.
  int TakeTerminal() const { return dup(terminal); }
  int Terminal() const { return terminal; }

  void Type(const std::string& keys) const { (void)!write(user, keys.data(), keys.size()); }
  // Everything the program side has written so far. Bytes take a moment to pass the terminal, so
  // this reads until nothing more comes for a while.
  std::string Output() const {
    std::string out;
    char buffer[4096];
    pollfd ready{user, POLLIN, 0};
    while (poll(&ready, 1, kQuietMs) == 1 && (ready.revents & POLLIN) != 0) {
      const ssize_t moved = read(user, buffer, sizeof buffer);
      if (moved <= 0) break;
      out.append(buffer, static_cast<std::size_t>(moved));
    }
    return out;
  }
  tcflag_t LocalModes() const {
    struct termios mode {};
    (void)tcgetattr(terminal, &mode);
    return mode.c_lflag;
  }
  // Waits, at most a few seconds, until the program side reads keys without echo.
  bool WaitForRawMode() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if ((LocalModes() & ECHO) == 0) return true;
      usleep(1000);
    }
    return false;
  }
  // Waits, at most a few seconds, until what was typed has reached the program side.
  bool WaitForTypedKeys() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      int count = 0;
      if (ioctl(terminal, FIONREAD, &count) == 0 && count > 0) return true;
      usleep(1000);
    }
    return false;
  }
  void CloseUserSide() {
    close(user);
    user = -1;
  }

 private:
  static constexpr int kQuietMs = 100;

  int user = -1;
  int terminal = -1;
};

}  // namespace terminal

#endif  // TESTING_PSEUDO_TERMINAL_PAIR_H_
