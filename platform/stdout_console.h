#ifndef PLATFORM_STDOUT_CONSOLE_H_
#define PLATFORM_STDOUT_CONSOLE_H_

#include "platform/console.h"

namespace platform {

// Standard output. The locale's character set is read once, from the environment, at construction.
class StdoutConsole : public Console {
 public:
  StdoutConsole();
  const text::OutputCharset& Charset() const override { return charset; }
  void Write(std::string_view bytes) override;

 private:
  text::OutputCharset charset;
};

}  // namespace platform

#endif  // PLATFORM_STDOUT_CONSOLE_H_
