#ifndef PLATFORM_DISCARD_CONSOLE_H_
#define PLATFORM_DISCARD_CONSOLE_H_

#include "platform/console.h"

namespace platform {

// A console for a program that prints nothing: whatever is written goes nowhere.
class DiscardConsole : public Console {
 public:
  bool IsUtf8() const override { return false; }
  void Write(std::string_view /*bytes*/) override {}
};

}  // namespace platform

#endif  // PLATFORM_DISCARD_CONSOLE_H_
