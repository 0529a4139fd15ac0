#ifndef PLATFORM_DOS_TEXT_READER_H_
#define PLATFORM_DOS_TEXT_READER_H_

#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

// Reads a file as MS-DOS text: LF ends a line, every CR (0x0D) is dropped wherever it stands, so
// that CR LF and CR CR LF end a line as LF does, and a 0x1A ends the text as the end of the file
// does. Zero bytes are characters. The reader owns its file and reads it through a buffer of its own.
class DosTextReader {
 public:
  explicit DosTextReader(std::unique_ptr<File> openFile);
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;

  // Reads the next piece into `buffer`: at most size - 1 characters, ending after a newline or when
  // the buffer is full, followed by a zero byte. size is at most kLongestPiece + 1. Returns the
  // piece's length; 0 at the end of the text, and also after a read error (see ReadFailed()).
  long ReadPiece(char* buffer, long size);

  // The same piece as ReadPiece with a buffer of maxCharacters + 1 bytes would give, without copying
  // it: `text` is the piece without its newline, viewed in the reader's own buffer until the next
  // call, and `endsLine` tells whether the newline came with it (a line that fills the piece without
  // it comes in two, the second one empty). False at the end of the text and after a read error.
  // maxCharacters is 1 to kLongestPiece.
  bool NextPiece(std::string_view& text, bool& endsLine, long maxCharacters);

  bool ReadFailed() const { return readFailed; }
  // Closes the file; false when the platform reports a failure.
  bool Close();

  static constexpr long kLongestPiece = 4096;

 private:
  // Keeps the bytes not given out yet and reads more behind them. False when nothing more came.
  bool Refill();
  // Moves fastEnd over the text read, up to its first CR that no LF follows.
  void PassLineEnds();
  // Removes every CR between fastEnd and textEnd from the buffer, moving the text behind it down.
  void DropCarriageReturns();

  std::unique_ptr<File> file;
  std::unique_ptr<char[]> buffer;
  long bufferLength = 0;      // bytes in the buffer
  long bufferPosition = 0;    // the first byte not given out yet
  long textEnd = 0;           // the end of what counts: bufferLength, or a 0x1A before it
  long fastEnd = 0;           // from bufferPosition up to here, an LF follows every CR
  bool sawEndOfText = false;  // a 0x1A ends the text inside the buffer
  bool fileEnded = false;     // the file has nothing more to give
  bool readFailed = false;
};

}  // namespace platform

#endif  // PLATFORM_DOS_TEXT_READER_H_
