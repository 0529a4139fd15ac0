#ifndef PLATFORM_RECORDING_CONSOLE_H_
#define PLATFORM_RECORDING_CONSOLE_H_

#include <string>

#include "platform/console.h"

namespace platform {

// Keeps everything written, for tests. By default it stands for a console in the C locale, so the
// output is the program's own bytes.
class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(bool utf8 = false) : isUtf8(utf8) {}
  bool IsUtf8() const override { return isUtf8; }
  void Write(std::string_view bytes) override { output.append(bytes); }

  const std::string& Output() const { return output; }
  void Clear() { output.clear(); }

 private:
  bool isUtf8;
  std::string output;
};

}  // namespace platform

#endif  // PLATFORM_RECORDING_CONSOLE_H_
