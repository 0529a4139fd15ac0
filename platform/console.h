#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <string_view>

#include "platform/output_charset.h"

namespace platform {

// Standard output of a command-line program. Write passes bytes on unchanged; what they must be
// for the user's terminal (see console_text.h) is decided above this seam.
struct Console {
  virtual ~Console() = default;
  virtual const OutputCharset& Charset() const = 0;  // the character set of the user's locale
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
