#ifndef PLATFORM_DISCARD_CONSOLE_H_
#define PLATFORM_DISCARD_CONSOLE_H_

#include "platform/console.h"

namespace platform {

// A console for a program that prints nothing: whatever is written goes nowhere.
class DiscardConsole : public Console {
 public:
  const text::OutputCharset& Charset() const override { return charset; }
  void Write(std::string_view /*bytes*/) override {}

 private:
  text::OutputCharset charset = text::OutputCharset::Ascii();
};

}  // namespace platform

#endif  // PLATFORM_DISCARD_CONSOLE_H_
