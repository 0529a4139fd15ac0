#include "platform/dos_text_reader.h"

#include <cassert>
#include <cstring>
#include <new>

namespace platform {
namespace {

constexpr long kBufferBytes = 256 * 1024;
constexpr long kLongestPiece = 4096;
constexpr char kCarriageReturn = '\x0D';
constexpr char kNewline = '\n';
constexpr char kEndOfText = '\x1A';

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<File> openFile, BareCarriageReturns bareReturns)
    : file(std::move(openFile)), bareCarriageReturns(bareReturns) {}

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
  bufferPosition = 0;
  bufferLength = kept;
  const long count = file->Read(buffer.get() + kept, kBufferBytes - kept);
  if (count <= 0) {
    readFailed = count < 0;
    fileEnded = true;
    textEnd = bufferLength;
    return false;
  }
  const auto* endOfText =
      static_cast<const char*>(std::memchr(buffer.get() + kept, kEndOfText, static_cast<std::size_t>(count)));
  bufferLength = kept + count;
  sawEndOfText = endOfText != nullptr;
  textEnd = sawEndOfText ? endOfText - buffer.get() : bufferLength;
  return true;
}

bool DosTextReader::NextPiece(std::string_view& text, bool& endsLine, long maxCharacters) {
  assert(bareCarriageReturns == BareCarriageReturns::kKept && maxCharacters > 0 && maxCharacters <= kLongestPiece);
  // The piece with a CR LF behind it must be in the buffer whole, to be seen as one.
  while (textEnd - bufferPosition < maxCharacters + 2 && Refill()) {
  }
  const long available = textEnd - bufferPosition;
  if (available <= 0 || readFailed) return false;
  const char* start = buffer.get() + bufferPosition;
  const long window = std::min(available, maxCharacters + 1);
  const auto* newline = static_cast<const char*>(std::memchr(start, kNewline, static_cast<std::size_t>(window)));
  if (newline != nullptr) {
    long length = newline - start;
    const long carriageReturn = length > 0 && newline[-1] == kCarriageReturn ? 1 : 0;
    // The newline takes a place in the piece: a line that fills it without comes in two.
    if (length - carriageReturn < maxCharacters) {
      text = std::string_view(start, static_cast<std::size_t>(length - carriageReturn));
      endsLine = true;
      bufferPosition += length + 1;
      return true;
    }
  }
  const long length = std::min(available, maxCharacters);
  text = std::string_view(start, static_cast<std::size_t>(length));
  endsLine = false;
  bufferPosition += length;
  return true;
}

long DosTextReader::ReadPiece(char* out, long size) {
  if (size <= 0) return 0;
  long length = 0;
  if (bareCarriageReturns == BareCarriageReturns::kKept) {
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
  while (length < size - 1) {
    if (bufferPosition == textEnd && !Refill()) break;
    if (bufferPosition == textEnd) break;  // a 0x1A was reached
    // Copies the run up to the first newline or CR, or up to the piece's end.
    const char* start = buffer.get() + bufferPosition;
    const long available = std::min(size - 1 - length, textEnd - bufferPosition);
    const auto* newline = static_cast<const char*>(std::memchr(start, kNewline, static_cast<std::size_t>(available)));
    const long scan = newline != nullptr ? newline - start : available;
    const auto* stop = static_cast<const char*>(std::memchr(start, kCarriageReturn, static_cast<std::size_t>(scan)));
    const long run = stop != nullptr ? stop - start : scan;
    std::memcpy(out + length, start, static_cast<std::size_t>(run));
    length += run;
    bufferPosition += run;
    if (stop != nullptr) {
      ++bufferPosition;  // a CR: gone, wherever it stands
      continue;
    }
    if (newline != nullptr) {
      ++bufferPosition;
      out[length++] = kNewline;
      break;
    }
  }
  out[length] = '\0';
  return length;
}

bool DosTextReader::Close() {
  if (!file) return true;
  const bool closed = file->Close();
  file.reset();
  fileEnded = true;
  bufferPosition = bufferLength = textEnd = 0;
  return closed;
}

}  // namespace platform
