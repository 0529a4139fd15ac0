#ifndef PLATFORM_STDOUT_CONSOLE_H_
#define PLATFORM_STDOUT_CONSOLE_H_

#include "platform/console.h"

namespace platform {

// Standard output. The locale's character set is read once, from the environment, at construction.
class StdoutConsole : public Console {
 public:
  StdoutConsole();
  bool IsUtf8() const override { return isUtf8; }
  void Write(std::string_view bytes) override;

 private:
  bool isUtf8;
};

}  // namespace platform

#endif  // PLATFORM_STDOUT_CONSOLE_H_
