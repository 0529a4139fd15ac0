#ifndef TEXT_CONSOLE_TEXT_H_
#define TEXT_CONSOLE_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/output_charset.h"

namespace text {

// A text to put into a console line, tagged with where its bytes come from, since that decides how
// they may reach the terminal.
struct ConsolePiece {
  enum class Origin {
    kProgram,  // the program's own CP437 text: converted to the locale's characters
    kMessage,  // CP437 text from a message: converted too, and never a control character
    kName,     // a file name, already in the locale's characters: control characters become '?'
  };
  Origin origin;
  std::string_view bytes;
};

inline ConsolePiece ProgramText(std::string_view bytes) { return {ConsolePiece::Origin::kProgram, bytes}; }
inline ConsolePiece MessageText(std::string_view bytes) { return {ConsolePiece::Origin::kMessage, bytes}; }
inline ConsolePiece FileName(std::string_view bytes) { return {ConsolePiece::Origin::kName, bytes}; }

// The bytes that show `format` in the character set given, each "%s" in it replaced by the next
// piece. The format is the program's own CP437 text. CP437 text takes the set's forms (see
// OutputCharset); a file name keeps its bytes but for control characters: C0, DEL and C1, which in
// UTF-8 are U+0080 to U+009F (a byte that is no UTF-8 becomes '?' too), and elsewhere the bytes
// 0x80 to 0x9F.
std::string ConsoleBytes(const OutputCharset& charset, std::string_view format,
                         std::initializer_list<ConsolePiece> pieces = {});
// The same bytes, appended to `out`.
void AppendConsoleBytes(std::string& out, const OutputCharset& charset, std::string_view format,
                        std::initializer_list<ConsolePiece> pieces = {});

// The forms that CP437 text from a message takes in a character set, each in room of a fixed size:
// for a program that shows many messages' texts, which it converts with one move per character that
// is no printable ASCII and one per sixteen that are. The bytes are those of MessageText pieces.
class MessageTextForms {
 public:
  static constexpr std::size_t kFormRoom = 16;

  explicit MessageTextForms(const OutputCharset& charset);

  // Whether every form fits its room. When one does not, the text must go through ConsoleBytes.
  bool FitRoom() const { return fitRoom; }
  // The room that ConvertReadingPast needs at its output for `characters` bytes of text: it writes
  // whole rooms and blocks, past the end of what it gives.
  static constexpr std::size_t RoomFor(std::size_t characters) { return (characters + 1) * kFormRoom; }
  // The bytes that ConvertReadingPast may read past its text, never to use them.
  static constexpr std::size_t kReadPast = kFormRoom - 1;
  // Writes the forms of `cp437` at `out`, and gives the end of what they take. Reads up to
  // kReadPast bytes past the text, which must be there to read: for a text that lies inside a
  // larger one, or in a room of its own that long. Only when FitRoom().
  char* ConvertReadingPast(std::string_view cp437, char* out) const;

 private:
  struct Form {
    char bytes[kFormRoom];
    std::uint8_t size;
  };
  std::array<Form, 256> forms;
  bool fitRoom = true;
};

}  // namespace text

#endif  // TEXT_CONSOLE_TEXT_H_
