#include "text/console_text.h"

#include "text/cp437.h"

namespace text {
namespace {

bool IsPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

void AppendName(std::string& out, bool isUtf8, std::string_view bytes, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (!isUtf8 || lead < 0x80) {
    out += IsControlByte(lead, isUtf8) ? '?' : static_cast<char>(lead);
    ++at;
    return;
  }
  const std::size_t start = at;
  const char32_t codePoint = DecodeUtf8(bytes, at);
  // A byte that starts no character is no text; the C1 controls are U+0080 to U+009F.
  const bool malformed = at == start + 1;
  if (malformed || codePoint < 0xA0) {
    out += '?';
  } else {
    out.append(bytes, start, at - start);
  }
}

void AppendPiece(std::string& out, const OutputCharset& charset, ConsolePiece piece) {
  const std::string_view bytes = piece.bytes;
  for (std::size_t index = 0; index < bytes.size();) {
    // Printable ASCII is the same everywhere: it goes out in runs.
    std::size_t end = index;
    while (end < bytes.size() && IsPlainAscii(static_cast<unsigned char>(bytes[end]))) ++end;
    out.append(bytes, index, end - index);
    if (end == bytes.size()) break;
    index = end;
    const auto byte = static_cast<unsigned char>(bytes[index]);
    switch (piece.origin) {
      case ConsolePiece::Origin::kProgram:
        out += charset.ProgramForm(byte);
        ++index;
        break;
      case ConsolePiece::Origin::kMessage:
        out += charset.OutsideForm(byte);
        ++index;
        break;
      case ConsolePiece::Origin::kName:
        AppendName(out, charset.IsUtf8(), bytes, index);
        break;
    }
  }
}

}  // namespace

std::string ConsoleBytes(const OutputCharset& charset, std::string_view format,
                         std::initializer_list<ConsolePiece> pieces) {
  std::string out;
  AppendConsoleBytes(out, charset, format, pieces);
  return out;
}

void AppendConsoleBytes(std::string& out, const OutputCharset& charset, std::string_view format,
                        std::initializer_list<ConsolePiece> pieces) {
  auto next = pieces.begin();
  std::string_view rest = format;
  while (!rest.empty()) {
    const auto mark = rest.find("%s");
    AppendPiece(out, charset, ProgramText(rest.substr(0, mark)));
    if (mark == std::string_view::npos) break;
    if (next != pieces.end()) AppendPiece(out, charset, *next++);
    rest.remove_prefix(mark + 2);
  }
}

}  // namespace text
