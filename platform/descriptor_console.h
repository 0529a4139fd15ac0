#ifndef PLATFORM_DESCRIPTOR_CONSOLE_H_
#define PLATFORM_DESCRIPTOR_CONSOLE_H_

#include "platform/console.h"

namespace platform {

// A console on an open descriptor (standard output is 1) that hands each Write to write(2) at once,
// whole, past the C library's buffer: for a program that gathers its output into large writes
// itself and prints nothing through stdio. The locale's character set is read once, from the
// environment, at construction. The descriptor stays open.
class DescriptorConsole : public Console {
 public:
  explicit DescriptorConsole(int outputDescriptor);
  const text::OutputCharset& Charset() const override { return charset; }
  void Write(std::string_view bytes) override;

 private:
  int descriptor;
  text::OutputCharset charset;
};

}  // namespace platform

#endif  // PLATFORM_DESCRIPTOR_CONSOLE_H_
