#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <string_view>

namespace platform {

// Standard output of a command-line program. Write passes bytes on unchanged; what they must be
// for the user's terminal (see console_text.h) is decided above this seam.
struct Console {
  virtual ~Console() = default;
  virtual bool IsUtf8() const = 0;  // the user's locale encodes characters as UTF-8
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
