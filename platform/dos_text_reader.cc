#include "platform/dos_text_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {
namespace {

constexpr long kBufferBytes = 64 * 1024;
constexpr char kCarriageReturn = '\x0D';
constexpr char kNewline = '\n';
constexpr char kEndOfText = '\x1A';

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<File> openFile, BareCarriageReturns bareReturns)
    : file(std::move(openFile)), bareCarriageReturns(bareReturns) {}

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
    bufferPosition = bufferLength = 0;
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
    // Copies the run up to the first newline, CR or 0x1A, or up to the piece's end.
    const char* start = buffer.get() + bufferPosition;
    const long available = std::min(size - 1 - length, bufferLength - bufferPosition);
    const char* stop = std::find_if(start, start + available,
                                    [](char c) { return c == kNewline || c == kCarriageReturn || c == kEndOfText; });
    const long run = stop - start;
    std::memcpy(out + length, start, static_cast<std::size_t>(run));
    length += run;
    bufferPosition += run;
    if (run == available) continue;
    ++bufferPosition;
    if (*stop == kEndOfText) {
      atEnd = true;
      bufferPosition = bufferLength;
      break;
    }
    if (*stop == kNewline) {
      out[length++] = kNewline;
      break;
    }
    // A CR: the line's end when a LF follows, which may be in the next buffer.
    if (bufferPosition == bufferLength) (void)Refill();  // at the end, or after an error, no LF follows
    if (bufferPosition < bufferLength && buffer[bufferPosition] == kNewline) {
      ++bufferPosition;
      out[length++] = kNewline;
      break;
    }
    if (bareCarriageReturns == BareCarriageReturns::kKept) out[length++] = kCarriageReturn;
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
