/*
 * Builds a console line in one walk over the format: the text between "%s" marks and the pieces
 * that fill them pass through the same filter, which copies printable ASCII and treats other bytes
 * by origin. Pieces are not searched for "%s", so a name holding one keeps it.
 */
#include "platform/console_text.h"

#include "platform/cp437.h"

namespace platform {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

bool IsPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

void AppendPiece(std::string& out, bool isUtf8, ConsolePiece piece) {
  const std::string_view bytes = piece.bytes;
  for (std::size_t index = 0; index < bytes.size();) {
    // Printable ASCII is the same everywhere: it goes out in runs.
    std::size_t end = index;
    while (end < bytes.size() && IsPlainAscii(static_cast<unsigned char>(bytes[end]))) ++end;
    out.append(bytes, index, end - index);
    if (end == bytes.size()) break;
    const char c = bytes[end];
    const auto byte = static_cast<unsigned char>(c);
    index = end + 1;
    switch (piece.origin) {
      case ConsolePiece::Origin::kProgram:
        // The program's own line ends and the like stay control characters.
        if (isUtf8 && !IsControl(byte)) {
          out += Cp437ToUtf8(byte);
        } else {
          out += c;
        }
        break;
      case ConsolePiece::Origin::kMessage:
        if (isUtf8) {
          // Control bytes are converted too: ESC (0x1B) goes out as the three bytes of ←.
          out += Cp437ToUtf8(byte);
        } else {
          out += IsControl(byte) ? '?' : c;
        }
        break;
      case ConsolePiece::Origin::kName:
        // Bytes from 0x80 on pass unconverted, which keeps a UTF-8 name's longer characters whole.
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
    // Without a mark, npos as the length takes all that is left.
    AppendPiece(out, isUtf8, ProgramText(rest.substr(0, mark)));
    if (mark == std::string_view::npos) break;
    // Pieces beyond the last "%s" are ignored.
    if (next != pieces.end()) AppendPiece(out, isUtf8, *next++);
    rest.remove_prefix(mark + 2);
  }
  return out;
}

}  // namespace platform
