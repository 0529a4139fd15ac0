#include "import/export_reader.h"

#include <algorithm>
#include <cstring>

#include "import/message_importer.h"
#include "text/cp437.h"

namespace import {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr long kRunCharacters = 4096;  // the longest piece a DosTextReader gives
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

ExportReader::ExportReader(std::unique_ptr<platform::File> openFile)
    : reader(std::move(openFile), platform::BareCarriageReturns::kKept),
      pieceCharacters(MessageImporter::kLineCharacters) {}

bool ExportReader::IsSeparatorLine(std::string_view line) const {
  // Only the last piece of a line comes with its newline, and so only it can be a separator line.
  const std::size_t lastPiece = line.size() % static_cast<std::size_t>(pieceCharacters);
  return MessageImporter::IsSeparator(line.substr(line.size() - lastPiece), true);
}

void ExportReader::EndText() {
  textEnded = true;
  AppendCp437(held, unfinished);  // a character cut off by the end of the text is broken
  unfinished.clear();
}

void ExportReader::Hold(std::string_view run, bool endsLine) {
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

bool ExportReader::Take() {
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

void ExportReader::Decide() {
  encoding = Encoding::kCp437;  // unless the mark or a separator line says otherwise
  std::string lookAhead;        // the text as read, '\n' ending each line
  std::string converted;        // a line of it as CP437, when it is UTF-8
  std::size_t lineStart = 0;
  std::string_view run;
  bool endsLine = false;
  while (lookAhead.size() < kLookAheadBytes) {
    if (!reader.NextPiece(run, endsLine, kRunCharacters)) {
      EndText();
      break;
    }
    if (lookAhead.empty() && run.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      encoding = Encoding::kUtf8;
      Hold(run.substr(kByteOrderMark.size()), endsLine);
      return;
    }
    lookAhead.append(run);
    if (!endsLine) continue;
    const std::string_view line = std::string_view(lookAhead).substr(lineStart);
    const bool cp437Separator = IsSeparatorLine(line);
    bool utf8Separator = false;
    if (!cp437Separator) {
      converted.clear();
      AppendCp437(converted, line);
      utf8Separator = IsSeparatorLine(converted);
    }
    lookAhead += kNewline;
    lineStart = lookAhead.size();
    if (utf8Separator) encoding = Encoding::kUtf8;
    if (cp437Separator || utf8Separator) break;
  }
  if (encoding == Encoding::kCp437) {
    held = std::move(lookAhead);
    return;
  }
  // The lines read ahead, each converted whole; the last of them is the separator line.
  std::size_t start = 0;
  for (std::size_t end; (end = lookAhead.find(kNewline, start)) != std::string::npos; start = end + 1) {
    Hold(std::string_view(lookAhead).substr(start, end - start), true);
  }
}

bool ExportReader::NextHeldPiece(std::string_view& text, bool& endsLine) {
  if (encoding == Encoding::kUndecided) Decide();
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

}  // namespace import
