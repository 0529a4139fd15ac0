#include "platform/dos_text_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace platform {
namespace {

constexpr long kBufferBytes = 256 * 1024;
constexpr char kCarriageReturn = '\x0D';
constexpr char kNewline = '\n';
constexpr char kEndOfText = '\x1A';

// A refill keeps fewer bytes than the longest piece and its CR LF: the read behind them has room.
static_assert(DosTextReader::kLongestPiece + 2 < kBufferBytes);

const char* Find(const char* start, char byte, long length) {
  return static_cast<const char*>(std::memchr(start, byte, static_cast<std::size_t>(length)));
}

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<File> openFile) : file(std::move(openFile)) {}

bool DosTextReader::Refill() {
  if (sawEndOfText || fileEnded) return false;
  if (!buffer) {
    buffer.reset(new (std::nothrow) char[kBufferBytes]);
    if (!buffer) {
      readFailed = fileEnded = true;
      return false;
    }
  }
  const long kept = bufferLength - bufferPosition;
  std::memmove(buffer.get(), buffer.get() + bufferPosition, static_cast<std::size_t>(kept));
  fastEnd = std::max(fastEnd - bufferPosition, 0L);
  bufferPosition = 0;
  bufferLength = kept;
  const long count = file->Read(buffer.get() + kept, kBufferBytes - kept);
  if (count <= 0) {
    readFailed = count < 0;
    fileEnded = true;
    textEnd = bufferLength;
    return false;
  }
  const char* endOfText = Find(buffer.get() + kept, kEndOfText, count);
  bufferLength = kept + count;
  sawEndOfText = endOfText != nullptr;
  textEnd = sawEndOfText ? endOfText - buffer.get() : bufferLength;
  PassLineEnds();
  return true;
}

void DosTextReader::PassLineEnds() {
  const char* text = buffer.get();
  long at = fastEnd;
  while (at < textEnd) {
    const char* carriageReturn = Find(text + at, kCarriageReturn, textEnd - at);
    if (carriageReturn == nullptr) {
      at = textEnd;
      break;
    }
    at = carriageReturn - text;
    // A CR that no LF follows stops it, and so does one whose next byte is not read yet.
    if (at + 1 >= textEnd || text[at + 1] != kNewline) break;
    at += 2;
  }
  fastEnd = at;
}

void DosTextReader::DropCarriageReturns() {
  char* const text = buffer.get();
  long from = std::max(fastEnd, bufferPosition);
  long to = from;
  // Moves each run between two CRs down in one go.
  while (from < textEnd) {
    const char* carriageReturn = Find(text + from, kCarriageReturn, textEnd - from);
    const long run = (carriageReturn != nullptr ? carriageReturn - text : textEnd) - from;
    if (to != from) std::memmove(text + to, text + from, static_cast<std::size_t>(run));
    to += run;
    from += run + (carriageReturn != nullptr ? 1 : 0);
  }
  // What lay behind a 0x1A is never read; the text ends where the moved bytes end.
  bufferLength = textEnd = fastEnd = to;
}

bool DosTextReader::NextPiece(std::string_view& text, bool& endsLine, long maxCharacters) {
  assert(maxCharacters > 0 && maxCharacters <= kLongestPiece);
  for (;;) {
    // The piece with a CR LF behind it must be in the buffer whole, to be seen as one.
    while (textEnd - bufferPosition < maxCharacters + 2 && Refill()) {
    }
    const long available = textEnd - bufferPosition;
    if (available <= 0 || readFailed) return false;
    const char* start = buffer.get() + bufferPosition;
    const char* newline = Find(start, kNewline, std::min(available, maxCharacters + 1));
    long length = std::min(available, maxCharacters);  // characters of the piece
    long taken = length;                               // bytes it takes from the buffer
    endsLine = false;
    if (newline != nullptr) {
      const long lineLength = newline - start;
      // The CR of a CR LF is skipped where it stands; any other one is dropped from the buffer below.
      const long beforeNewline = lineLength > 0 && newline[-1] == kCarriageReturn ? lineLength - 1 : lineLength;
      // The newline takes a place in the piece: a line that fills it without comes in two.
      if (beforeNewline < maxCharacters) {
        length = beforeNewline;
        taken = lineLength + 1;
        endsLine = true;
      }
    }
    // Up to fastEnd a CR stands only before an LF, and the cut above skips it: the piece is the
    // buffer as read. Past it lies a CR of another kind, and then every CR of the text at hand goes
    // at once, and the piece is cut anew.
    if (bufferPosition + length > fastEnd) {
      DropCarriageReturns();
      continue;
    }
    text = std::string_view(start, static_cast<std::size_t>(length));
    bufferPosition += taken;
    return true;
  }
}

long DosTextReader::ReadPiece(char* out, long size) {
  assert(size <= kLongestPiece + 1);
  if (size <= 0) return 0;
  long length = 0;
  std::string_view text;
  bool endsLine = false;
  if (size > 1 && NextPiece(text, endsLine, std::min(size - 1, kLongestPiece))) {
    std::memcpy(out, text.data(), text.size());
    length = static_cast<long>(text.size());
    if (endsLine) out[length++] = kNewline;
  }
  out[length] = '\0';
  return length;
}

bool DosTextReader::Close() {
  if (!file) return true;
  const bool closed = file->Close();
  file.reset();
  fileEnded = true;
  bufferPosition = bufferLength = textEnd = fastEnd = 0;
  return closed;
}

}  // namespace platform
