#ifndef PLATFORM_DOS_TEXT_READER_H_
#define PLATFORM_DOS_TEXT_READER_H_

#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

// What a DosTextReader does with a CR (0x0D) that does not end a line.
enum class BareCarriageReturns {
  kDropped,  // gone, as every CR is: text that the programs read for themselves
  kKept,     // a character like any other: text that is stored as it was read
};

// Reads a file as MS-DOS text: CR LF and LF end a line, and a 0x1A ends the text as the end of the
// file does. The reader owns its file and reads it through a buffer of its own.
class DosTextReader {
 public:
  explicit DosTextReader(std::unique_ptr<File> openFile,
                         BareCarriageReturns bareCarriageReturns = BareCarriageReturns::kDropped);
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;

  // Reads the next piece into `buffer`: at most size - 1 characters, ending after a newline (a CR LF
  // comes as the newline alone) or when the buffer is full, followed by a zero byte. Returns the
  // piece's length (zero bytes and kept CRs count as characters); 0 at the end of the text, and also
  // after a read error (see ReadFailed()).
  long ReadPiece(char* buffer, long size);

  // The same piece as ReadPiece with a buffer of maxCharacters + 1 bytes would give, without copying
  // it, for a reader that keeps its bare CRs: `text` is the piece without its newline, viewed in the
  // reader's own buffer until the next call, and `endsLine` tells whether the newline came with it.
  // False at the end of the text and after a read error. maxCharacters is at most 4096.
  bool NextPiece(std::string_view& text, bool& endsLine, long maxCharacters);

  bool ReadFailed() const { return readFailed; }
  // Closes the file; false when the platform reports a failure.
  bool Close();

 private:
  // Keeps the bytes not read yet and reads more behind them. False when nothing more came.
  bool Refill();

  std::unique_ptr<File> file;
  BareCarriageReturns bareCarriageReturns;
  std::unique_ptr<char[]> buffer;
  long bufferLength = 0;      // bytes in the buffer
  long bufferPosition = 0;    // the first byte not given out yet
  long textEnd = 0;           // the end of what counts: bufferLength, or a 0x1A before it
  bool sawEndOfText = false;  // a 0x1A ends the text inside the buffer
  bool fileEnded = false;     // the file has nothing more to give
  bool readFailed = false;
};

}  // namespace platform

#endif  // PLATFORM_DOS_TEXT_READER_H_
