#include "platform/dos_text_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {
namespace {

constexpr long kBufferBytes = 64 * 1024;
constexpr char kCarriageReturn = '\x0D';
constexpr char kEndOfText = '\x1A';

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<File> openFile) : file(std::move(openFile)) {}

bool DosTextReader::Refill() {
  if (atEnd) return false;
  if (!buffer) {
    buffer.reset(new (std::nothrow) char[kBufferBytes]);
    if (!buffer) {
      readFailed = atEnd = true;
      return false;
    }
  }
  const long count = file->Read(buffer.get(), kBufferBytes);
  if (count <= 0) {
    readFailed = count < 0;
    atEnd = true;
    return false;
  }
  bufferLength = count;
  bufferPosition = 0;
  return true;
}

long DosTextReader::ReadPiece(char* out, long size) {
  if (size <= 0) return 0;
  long length = 0;
  while (length < size - 1) {
    if (bufferPosition == bufferLength && !Refill()) break;
    // Copies the run up to the newline, the piece's end or the first CR or 0x1A, whichever comes first.
    const char* start = buffer.get() + bufferPosition;
    const long available = std::min(size - 1 - length, bufferLength - bufferPosition);
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(available)));
    const long scan = newline != nullptr ? newline - start + 1 : available;
    const auto* stop = static_cast<const char*>(std::memchr(start, kCarriageReturn, static_cast<std::size_t>(scan)));
    const auto* endOfText = static_cast<const char*>(
        std::memchr(start, kEndOfText, static_cast<std::size_t>(stop != nullptr ? stop - start : scan)));
    if (endOfText != nullptr) stop = endOfText;
    const long run = stop != nullptr ? stop - start : scan;
    std::memcpy(out + length, start, static_cast<std::size_t>(run));
    length += run;
    bufferPosition += run;
    if (stop == nullptr) {
      if (newline != nullptr) break;
      continue;
    }
    if (*stop == kEndOfText) {
      atEnd = true;
      bufferPosition = bufferLength;
      break;
    }
    ++bufferPosition;  // a CR, dropped wherever it stands
    if (stop + 1 == newline) {
      // The usual CR LF: the line ends here.
      out[length++] = '\n';
      ++bufferPosition;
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
  atEnd = true;
  bufferPosition = bufferLength = 0;
  return closed;
}

}  // namespace platform
