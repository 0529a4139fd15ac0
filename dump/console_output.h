#ifndef DUMP_CONSOLE_OUTPUT_H_
#define DUMP_CONSOLE_OUTPUT_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/console.h"

namespace dump {

// What dumpmsg prints on a console, gathered and handed on in large writes. CP437 text takes the
// forms of the console's character set; text from a message never brings a control character
// along (see text::OutputCharset). The console must outlive it; destroying it hands on the rest.
class ConsoleOutput {
 public:
  explicit ConsoleOutput(platform::Console& output);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  ~ConsoleOutput() { Flush(); }

  // Text from a message.
  void AddMessageText(std::string_view cp437) { Add(cp437, messageForms); }
  // Text from a message, then a line end.
  void AddMessageLine(std::string_view cp437);
  // The program's own text; its line ends stay.
  void AddProgramText(std::string_view cp437) { Add(cp437, programForms); }
  // Bytes that are already what the console must get, whatever its character set (the UTF-8 of
  // --json, whose text holds no control byte).
  void AddBytes(std::string_view bytes);
  void Flush();

 private:
  // The form of a byte in the console's character set, in room of a fixed size, so that it is
  // copied in one move.
  struct Form {
    char bytes[16];
    std::size_t size;
  };
  using Forms = std::array<Form, 256>;
  void Add(std::string_view cp437, const Forms& forms);

  platform::Console& console;
  Forms messageForms;
  Forms programForms;
  std::unique_ptr<char[]> buffer;
  std::size_t length = 0;
};

}  // namespace dump

#endif  // DUMP_CONSOLE_OUTPUT_H_
