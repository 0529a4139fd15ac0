#ifndef TESTING_RECORDING_CONSOLE_H_
#define TESTING_RECORDING_CONSOLE_H_

#include <string>
#include <utility>

#include "platform/console.h"

namespace platform {

// Keeps everything written, for tests. By default it stands for a terminal that shows CP437
// itself, so the output is the program's own bytes; `utf8` makes it one in a UTF-8 locale.
class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(bool utf8 = false)
      : charset(utf8 ? text::OutputCharset::Utf8() : text::OutputCharset::Cp437()) {}
  explicit RecordingConsole(text::OutputCharset outputCharset) : charset(std::move(outputCharset)) {}
  const text::OutputCharset& Charset() const override { return charset; }
  void Write(std::string_view bytes) override { output.append(bytes); }

  const std::string& Output() const { return output; }
  void Clear() { output.clear(); }

 private:
  text::OutputCharset charset;
  std::string output;
};

}  // namespace platform

#endif  // TESTING_RECORDING_CONSOLE_H_
