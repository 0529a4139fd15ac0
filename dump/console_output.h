#ifndef DUMP_CONSOLE_OUTPUT_H_
#define DUMP_CONSOLE_OUTPUT_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/console.h"

namespace dump {

// What dumpmsg prints on a console, gathered and handed on in writes of 64 KiB (or held longer). CP437 text takes
// the forms of the console's character set; text from a message never brings a control character
// along (see text::OutputCharset). The console must outlive it; destroying it hands on the rest.
class ConsoleOutput {
 public:
  // How many bytes past its end AddMessageLineInRoom may read a text.
  static constexpr std::size_t kReadAhead = 16;

  explicit ConsoleOutput(platform::Console& output);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  ~ConsoleOutput() { Flush(); }

  // Text from a message.
  void AddMessageText(std::string_view cp437) { Add(cp437, messageForms); }
  // Text from a message, then a line end.
  void AddMessageLine(std::string_view cp437);
  // The same for a line of at most 64 KiB that lies in a larger room, whose bytes up to kReadAhead
  // past the line may be read: they are looked at sixteen at a time and never shown.
  void AddMessageLineInRoom(std::string_view cp437);
  // The program's own text; its line ends stay.
  void AddProgramText(std::string_view cp437) { Add(cp437, programForms); }
  // Bytes that are already what the console must get, whatever its character set (the UTF-8 of
  // --json, whose text holds no control byte).
  void AddBytes(std::string_view bytes);
  void Flush();
  // Drops what is gathered, unwritten: lines that are not to be shown after all.
  void Discard() { length = 0; }
  // From now on holds `lines` message lines of at most `lineBytes` bytes each, with their ends,
  // rather than writing every 64 KiB: they go on at Flush. Only with nothing gathered.
  void HoldLines(std::size_t lines, std::size_t lineBytes);

 private:
  // The form of a byte in the console's character set, in room of a fixed size, so that it is
  // copied in one move with its size.
  struct Form {
    char bytes[15];
    unsigned char size;
  };
  using Forms = std::array<Form, 256>;
  void Add(std::string_view cp437, const Forms& forms);
  void EndLine();
  void MakeRoom();

  platform::Console& console;
  Forms messageForms;
  Forms programForms;
  static constexpr std::size_t kWriteBytes = 64 * 1024;
  std::size_t writeBytes = kWriteBytes;  // what is gathered goes on once it is as long
  std::unique_ptr<char[]> buffer;
  std::size_t length = 0;
};

}  // namespace dump

#endif  // DUMP_CONSOLE_OUTPUT_H_
