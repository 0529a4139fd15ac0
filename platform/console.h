#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <initializer_list>
#include <string_view>

#include "text/console_text.h"
#include "text/output_charset.h"

namespace platform {

// Standard output of a command-line program. Write passes bytes on unchanged; what they must be
// for the user's terminal (text/console_text.h) is decided above this seam.
struct Console {
  virtual ~Console() = default;
  virtual const text::OutputCharset& Charset() const = 0;  // the character set of the user's locale
  virtual void Write(std::string_view bytes) = 0;
};

// Writes the line that `format` makes with the pieces (text::ConsoleBytes) in the console's
// character set.
inline void Print(Console& console, std::string_view format, std::initializer_list<text::ConsolePiece> pieces = {}) {
  console.Write(text::ConsoleBytes(console.Charset(), format, pieces));
}

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
