#ifndef PLATFORM_STDERR_CONSOLE_H_
#define PLATFORM_STDERR_CONSOLE_H_

#include "platform/console.h"

namespace platform {

// Standard error, unbuffered. The locale's character set is read once, at construction.
class StderrConsole : public Console {
 public:
  StderrConsole();
  const text::OutputCharset& Charset() const override { return charset; }
  void Write(std::string_view bytes) override;

 private:
  text::OutputCharset charset;
};

}  // namespace platform

#endif  // PLATFORM_STDERR_CONSOLE_H_
