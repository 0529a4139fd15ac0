#ifndef DUMP_CONSOLE_OUTPUT_H_
#define DUMP_CONSOLE_OUTPUT_H_

#include <string>
#include <string_view>

#include "platform/console.h"

namespace dump {

// What dumpmsg prints on a console, gathered and handed on in large writes. CP437 text takes the
// forms of the console's character set; text from a message never brings a control character
// along (see platform::OutputCharset). The console must outlive it; destroying it hands on the rest.
class ConsoleOutput {
 public:
  explicit ConsoleOutput(platform::Console& output) : console(output) {}
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  ~ConsoleOutput() { Flush(); }

  // Text from a message.
  void AddMessageText(std::string_view cp437);
  // The program's own text; its line ends stay.
  void AddProgramText(std::string_view cp437);
  void Flush();

 private:
  void FlushWhenFull();

  platform::Console& console;
  std::string pending;
};

}  // namespace dump

#endif  // DUMP_CONSOLE_OUTPUT_H_
