#ifndef PLATFORM_CONSOLE_TEXT_H_
#define PLATFORM_CONSOLE_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace platform {

// A text to put into a console line, tagged with where its bytes come from, since that decides how
// they may reach the terminal.
struct ConsolePiece {
  enum class Origin {
    kProgram,  // the program's own CP437 text: converted to the locale's characters
    kMessage,  // CP437 text from a message: converted too, and never a control character
    kName,     // a file name, already in the locale's characters: control bytes become '?'
  };
  Origin origin;
  std::string_view bytes;
};

inline ConsolePiece ProgramText(std::string_view bytes) { return {ConsolePiece::Origin::kProgram, bytes}; }
inline ConsolePiece MessageText(std::string_view bytes) { return {ConsolePiece::Origin::kMessage, bytes}; }
inline ConsolePiece FileName(std::string_view bytes) { return {ConsolePiece::Origin::kName, bytes}; }

// The bytes that show `format` on a console of the given kind, each "%s" in it replaced by the next
// piece. The format is the program's own CP437 text. In a UTF-8 locale CP437 becomes UTF-8, and a
// control byte of a message shows as its CP437 glyph; elsewhere the bytes stay and a control byte
// of a message becomes '?'.
std::string ConsoleBytes(bool isUtf8, std::string_view format, std::initializer_list<ConsolePiece> pieces = {});

inline void Print(Console& console, std::string_view format, std::initializer_list<ConsolePiece> pieces = {}) {
  console.Write(ConsoleBytes(console.IsUtf8(), format, pieces));
}

}  // namespace platform

#endif  // PLATFORM_CONSOLE_TEXT_H_
