#include "platform/cp437_text_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "text/cp437.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr long kRunCharacters = DosTextReader::kLongestPiece;
constexpr char kNewline = '\n';
constexpr int kEndOfText = 0x1A;
constexpr char kUnknown = '?';

// How many bytes a UTF-8 character takes that begins with `lead`; 0 for a byte that begins none.
int CharacterBytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

// How many bytes at the end of `text` begin a character that the text does not finish.
std::size_t UnfinishedBytes(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    return static_cast<std::size_t>(CharacterBytes(byte)) > back ? back : 0;
  }
  return 0;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The CP437 byte for a character that is no ASCII; U+FFFD, which stands for a malformed one, has
// none.
char Cp437Of(char32_t codePoint) {
  const int byte = text::UnicodeToCp437(codePoint);
  // ◙ and → are 0x0A and 0x1A in CP437: inside a line they would end it, or end the text.
  if (byte < 0 || byte == kNewline || byte == kEndOfText) return kUnknown;
  return static_cast<char>(byte);
}

// Appends UTF-8 text, all of its characters finished or broken, as CP437. Each byte of a malformed
// character (a stray or missing continuation byte, an overlong form, a surrogate) is taken alone,
// and gives '?'.
void AppendCp437(std::string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  out.resize(start + utf8.size());  // no character takes more bytes in CP437 than in UTF-8
  char* next = out.data() + start;
  // Lines of ─ or ═ repeat one character: the last one looked up is kept.
  char32_t lastPoint = 0;  // an ASCII code point, which never comes here
  char lastByte = kUnknown;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      *next++ = static_cast<char>(byte);
      ++at;
      continue;
    }
    const char32_t codePoint = text::DecodeUtf8(utf8, at);
    if (codePoint != lastPoint) {
      lastPoint = codePoint;
      lastByte = Cp437Of(codePoint);
    }
    *next++ = lastByte;
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

}  // namespace

Cp437TextReader::Cp437TextReader(std::unique_ptr<File> file, long characters, TopLineTest topLineTest)
    : reader(std::move(file)), pieceCharacters(characters), isTopLine(topLineTest) {
  assert(pieceCharacters >= 1 && pieceCharacters <= DosTextReader::kLongestPiece);
}

void Cp437TextReader::EndText() {
  textEnded = true;
  AppendCp437(held, unfinished);  // a character cut off by the end of the text is broken
  unfinished.clear();
}

void Cp437TextReader::Hold(std::string_view run, bool endsLine) {
  if (encoding == Encoding::kUtf8) {
    std::string_view text = run;
    if (!unfinished.empty()) {
      unfinished.append(run);
      text = unfinished;
    }
    // A character that the run cuts off is finished by the next run of the line.
    const std::size_t cut = endsLine ? 0 : UnfinishedBytes(text);
    AppendCp437(held, text.substr(0, text.size() - cut));
    std::string rest(text.substr(text.size() - cut));
    unfinished = std::move(rest);
  } else {
    held.append(run);
  }
  if (endsLine) held += kNewline;
}

bool Cp437TextReader::Take() {
  if (textEnded) return false;
  std::string_view run;
  bool endsLine = false;
  if (!reader.NextPiece(run, endsLine, kRunCharacters)) {
    EndText();
    return false;
  }
  Hold(run, endsLine);
  return true;
}

Cp437TextReader::Encoding Cp437TextReader::EncodingOf(std::string_view lookAhead) const {
  const std::string_view start = lookAhead.substr(0, kLookAheadBytes);
  const bool isUtf8 = !IsAscii(start) && text::IsUtf8Start(start);
  if (isTopLine == nullptr) return isUtf8 ? Encoding::kUtf8 : Encoding::kCp437;
  std::string converted;
  // Only whole lines count: the look-ahead may end inside its last one.
  for (std::size_t lineStart = 0, end; (end = lookAhead.find(kNewline, lineStart)) != std::string_view::npos;
       lineStart = end + 1) {
    const std::string_view line = lookAhead.substr(lineStart, end - lineStart);
    const bool isAscii = IsAscii(line);
    // A top line of '=' and blanks is the same in both character sets: the text around it decides.
    if (isTopLine(line)) return !isAscii ? Encoding::kCp437 : isUtf8 ? Encoding::kUtf8 : Encoding::kCp437;
    if (isAscii) continue;
    converted.clear();
    AppendCp437(converted, line);
    if (isTopLine(converted)) return Encoding::kUtf8;
  }
  return Encoding::kCp437;
}

void Cp437TextReader::Decide() {
  std::string lookAhead;  // the text as read, '\n' ending each line
  std::string_view run;
  bool endsLine = false;
  while (lookAhead.size() < kLookAheadBytes) {
    if (!reader.NextPiece(run, endsLine, kRunCharacters)) {
      textEnded = true;
      break;
    }
    lookAhead.append(run);
    if (endsLine) lookAhead += kNewline;
  }
  std::string_view text = lookAhead;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    encoding = Encoding::kUtf8;
    text.remove_prefix(kByteOrderMark.size());
  } else {
    encoding = EncodingOf(text);
  }
  if (encoding == Encoding::kCp437) {
    // The file's buffer still holds what was read ahead, as a rule: its pieces come from there again.
    direct = reader.Rewind();
    if (!direct) held = std::move(lookAhead);
  } else {
    // Each line read ahead is converted whole; the last one may go on in the file.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(kNewline, start)) != std::string_view::npos; start = end + 1) {
      Hold(text.substr(start, end - start), true);
    }
    Hold(text.substr(start), false);
  }
  if (textEnded) EndText();
}

bool Cp437TextReader::NextHeldPiece(std::string_view& text, bool& endsLine) {
  if (encoding == Encoding::kUndecided) {
    Decide();
    if (direct) return reader.NextPiece(text, endsLine, pieceCharacters);
  }
  if (encoding == Encoding::kCp437 && heldStart == held.size()) {
    // What was read ahead is given out. A piece depends only on the text from its start on, so the
    // file's own buffer goes on from here as if it had given every piece.
    std::string().swap(held);
    heldStart = 0;
    direct = true;
    return reader.NextPiece(text, endsLine, pieceCharacters);
  }
  const auto longest = static_cast<std::size_t>(pieceCharacters);
  for (;;) {
    if (reader.ReadFailed()) return false;
    const std::size_t available = held.size() - heldStart;
    const char* start = held.data() + heldStart;
    const auto* newline = static_cast<const char*>(std::memchr(start, kNewline, std::min(available, longest + 1)));
    // The newline takes a place in the piece: a line that fills it without comes in two.
    if (newline != nullptr && static_cast<std::size_t>(newline - start) < longest) {
      const auto length = static_cast<std::size_t>(newline - start);
      text = std::string_view(start, length);
      endsLine = true;
      heldStart += length + 1;
      return true;
    }
    if (available >= longest || (textEnded && available > 0)) {
      const std::size_t length = std::min(available, longest);
      text = std::string_view(start, length);
      endsLine = false;
      heldStart += length;
      return true;
    }
    if (textEnded) return false;
    held.erase(0, heldStart);
    heldStart = 0;
    (void)Take();  // false at the end of the text, which the next round sees as textEnded
  }
}

}  // namespace platform
