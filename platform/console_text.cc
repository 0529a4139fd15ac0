#include "platform/console_text.h"

#include "platform/cp437.h"

namespace platform {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void AppendPiece(std::string& out, bool isUtf8, ConsolePiece piece) {
  for (char c : piece.bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (piece.origin) {
      case ConsolePiece::Origin::kProgram:
        // The program's own line ends and the like stay control characters.
        if (isUtf8 && !IsControl(byte)) {
          AppendUtf8(out, Cp437ToUnicode(byte));
        } else {
          out += c;
        }
        break;
      case ConsolePiece::Origin::kMessage:
        if (isUtf8) {
          AppendUtf8(out, Cp437ToUnicode(byte));
        } else {
          out += IsControl(byte) ? '?' : c;
        }
        break;
      case ConsolePiece::Origin::kName:
        out += IsControl(byte) ? '?' : c;
        break;
    }
  }
}

}  // namespace

std::string ConsoleBytes(bool isUtf8, std::string_view format, std::initializer_list<ConsolePiece> pieces) {
  std::string out;
  auto next = pieces.begin();
  std::string_view rest = format;
  while (!rest.empty()) {
    const auto mark = rest.find("%s");
    AppendPiece(out, isUtf8, ProgramText(rest.substr(0, mark)));
    if (mark == std::string_view::npos) break;
    if (next != pieces.end()) AppendPiece(out, isUtf8, *next++);
    rest.remove_prefix(mark + 2);
  }
  return out;
}

}  // namespace platform
