#ifndef PLATFORM_DOS_TEXT_READER_H_
#define PLATFORM_DOS_TEXT_READER_H_

#include <memory>

#include "platform/file_system.h"

namespace platform {

// Reads a file as MS-DOS text: every CR (0x0D) is dropped, and a 0x1A ends the text as the end of
// the file does. The reader owns its file and reads it through a buffer of its own.
class DosTextReader {
 public:
  explicit DosTextReader(std::unique_ptr<File> openFile);
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;

  // Reads the next piece into `buffer`: at most size - 1 characters, ending after a newline or when
  // the buffer is full, followed by a zero byte. Returns the piece's length (zero bytes of the file
  // count as characters); 0 at the end of the text, and also after a read error (see ReadFailed()).
  long ReadPiece(char* buffer, long size);

  bool ReadFailed() const { return readFailed; }
  // Closes the file; false when the platform reports a failure.
  bool Close();

 private:
  bool Refill();

  std::unique_ptr<File> file;
  std::unique_ptr<char[]> buffer;
  long bufferLength = 0;
  long bufferPosition = 0;
  bool atEnd = false;
  bool readFailed = false;
};

}  // namespace platform

#endif  // PLATFORM_DOS_TEXT_READER_H_
