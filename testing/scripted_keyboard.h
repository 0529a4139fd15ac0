#ifndef TESTING_SCRIPTED_KEYBOARD_H_
#define TESTING_SCRIPTED_KEYBOARD_H_

#include <functional>

#include "terminal/keyboard.h"

namespace terminal {

// A keyboard for tests: every read gives `key` (or -1, as when there is no keyboard), and first
// runs `whileWaiting`, so a test can look at the screen while the program waits for the key.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(int pressedKey = 'x') : key(pressedKey) {}

  int ReadKey() override {
    ++readCount;
    if (whileWaiting) whileWaiting();
    return key;
  }

  int ReadCount() const { return readCount; }

  std::function<void()> whileWaiting;

 private:
  int key;
  int readCount = 0;
};

}  // namespace terminal

#endif  // TESTING_SCRIPTED_KEYBOARD_H_
