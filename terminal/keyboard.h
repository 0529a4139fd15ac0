#ifndef TERMINAL_KEYBOARD_H_
#define TERMINAL_KEYBOARD_H_

namespace terminal {

// The user's keyboard, one key at a time.
struct Keyboard {
  virtual ~Keyboard() = default;
  // Waits for one key and takes it without echo; every key counts, Ctrl-C included. Gives the key's
  // first byte (0 to 255), or -1 when no key can be read at all.
  virtual int ReadKey() = 0;
};

}  // namespace terminal

#endif  // TERMINAL_KEYBOARD_H_
