#include "platform/dos_text_reader.h"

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
    const char c = buffer[bufferPosition];
    if (c == kEndOfText) {
      atEnd = true;
      bufferPosition = bufferLength;
      break;
    }
    ++bufferPosition;
    if (c == kCarriageReturn) continue;
    out[length++] = c;
    if (c == '\n') break;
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
