#include "text/console_text.h"

#include <cstring>

#include "text/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {
namespace {

bool IsPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

constexpr std::size_t kBlockBytes = MessageTextForms::kFormRoom;

// A bit for each of the kBlockBytes bytes at `in` (the first in memory the lowest) that is no
// printable ASCII, whose forms are not the byte itself; the block is copied to `out` as it is.
#if defined(__SSE2__)
unsigned CopyBlock(const char* in, char* out) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
  // Adding 0x60 moves 0x20 to 0x7E, and only them, onto 0x80 to 0xDE: the signed bytes below -33.
  const __m128i plain = _mm_cmplt_epi8(_mm_add_epi8(block, _mm_set1_epi8(0x60)), _mm_set1_epi8(-33));
  return ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu;
}
#else
unsigned CopyBlock(const char* in, char* out) {
  std::memcpy(out, in, kBlockBytes);
  unsigned stops = 0;
  for (std::size_t index = 0; index < kBlockBytes; ++index) {
    if (!IsPlainAscii(static_cast<unsigned char>(in[index]))) stops |= 1u << index;
  }
  return stops;
}
#endif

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

MessageTextForms::MessageTextForms(const OutputCharset& charset) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view form = charset.OutsideForm(static_cast<unsigned char>(byte));
    Form& roomed = forms[static_cast<std::size_t>(byte)];
    std::memset(roomed.bytes, 0, sizeof roomed.bytes);
    roomed.size = 0;
    if (form.size() > sizeof roomed.bytes) {
      fitRoom = false;
      continue;
    }
    std::memcpy(roomed.bytes, form.data(), form.size());
    roomed.size = static_cast<std::uint8_t>(form.size());
  }
}

char* MessageTextForms::ConvertReadingPast(std::string_view cp437, char* out) const {
  const char* in = cp437.data();
  const char* const end = in + cp437.size();
  while (in < end) {
    unsigned stops = CopyBlock(in, out);
    const auto left = static_cast<std::size_t>(end - in);
    if (left < kBlockBytes) stops |= 1u << left;  // what lies past the end is not text
    if (stops == 0) {
      in += kBlockBytes;
      out += kBlockBytes;
      continue;
    }
    const auto plain = static_cast<std::size_t>(__builtin_ctz(stops));
    in += plain;
    out += plain;
    if (in == end) break;
    const Form& form = forms[static_cast<unsigned char>(*in++)];
    std::memcpy(out, form.bytes, sizeof form.bytes);
    out += form.size;
  }
  return out;
}

}  // namespace text
