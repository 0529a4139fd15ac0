#ifndef PLATFORM_DOS_TEXT_READER_H_
#define PLATFORM_DOS_TEXT_READER_H_

#include <algorithm>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  bool NextPiece(std::string_view& text, bool& endsLine, long maxCharacters) {
    // The usual line, whole in the buffer and ended by CR LF, with no other byte from 0x08 to 0x0F
    // in it (CR, LF, and the rare tab or form feed are among them): its CR is the first. One search
    // finds it and proves that the line holds no CR to drop; any other line takes the long way.
    if (textEnd - bufferPosition >= maxCharacters + 2) {
      const char* start = buffer.get() + bufferPosition;
      const long end = FirstControlAt(start, maxCharacters);
      if (end < maxCharacters && start[end] == '\r' && start[end + 1] == '\n') {
        text = std::string_view(start, static_cast<std::size_t>(end));
        endsLine = true;
        bufferPosition += end + 2;
        fastEnd = std::max(fastEnd, bufferPosition);
        return true;
      }
    }
    return NextPieceOfAnyKind(text, endsLine, maxCharacters);
  }

  // The whole lines from the reading position on that are ordinary: each ended by CR LF, with no
  // other CR in it and fewer than `shorterThan` characters before its CR (shorterThan is 1 to
  // maxCharacters - 1), as they stand in the file, CR LF and all. They are the pieces that NextPiece
  // with maxCharacters would give one by one, each ending its line, and taking them moves the
  // reading past them; viewed until the next call. Only lines that NextPiece would reach without
  // reading the file on are given, so that the file is read where it would be either way: empty
  // when the next line is of another kind or not read yet, and after a read error.
  std::string_view TakeCrLfLines(long shorterThan, long maxCharacters);

  // Goes back to the first character of the text, so that the pieces come again from there as they
  // came the first time. Only while the buffer holds every byte read from the start of the file, and
  // holds enough past the reading position, or the file has ended, that the pieces up to it come
  // without reading the file on: the file is read where it would be either way. False, and nothing
  // moves, otherwise and after a read error.
  bool Rewind() {
    const bool holdsAhead =
        bufferPosition == 0 || fileEnded || sawEndOfText || textEnd - bufferPosition >= kLongestPiece + 2;
    if (readFailed || !holdsStart || !holdsAhead) return false;
    bufferPosition = 0;
    return true;
  }

  bool ReadFailed() const { return readFailed; }
  // Closes the file; false when the platform reports a failure.
  bool Close();

  static constexpr long kLongestPiece = 4096;

 private:
  // The buffer's bytes past the text that a search for a line end may read: the rest of a block.
  static constexpr long kLineEndBlockBytes = 32;

  // Where the first byte from 0x08 to 0x0F stands from `text` on, CR and LF among them: at or past
  // `limit` when none stands before it. Reads whole blocks of kLineEndBlockBytes, up to
  // kLineEndBlockBytes - 1 bytes past the limit.
  static long FirstControlAt(const char* text, long limit) {
#if defined(__SSE2__)
    // A byte is one of them when setting its three lowest bits makes it 0x0F.
    const __m128i lowBits = _mm_set1_epi8(0x07);
    const __m128i controls = _mm_set1_epi8(0x0F);
    for (long at = 0; at < limit; at += kLineEndBlockBytes) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 16));
      const auto lowEnds =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(low, lowBits), controls)));
      const auto highEnds =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(high, lowBits), controls)));
      const unsigned ends = lowEnds | highEnds << 16;
      if (ends != 0) return at + static_cast<long>(static_cast<unsigned>(__builtin_ctz(ends)));
    }
    return limit;
#else
    long at = 0;
    while (at < limit && (text[at] | 0x07) != 0x0F) ++at;
    return at;
#endif
  }
  // NextPiece for any line: one that the buffer does not hold whole, one ended by a bare LF or too
  // long for the piece, one that holds a CR to drop.
  bool NextPieceOfAnyKind(std::string_view& text, bool& endsLine, long maxCharacters);
  // Keeps the bytes not given out yet and reads more behind them. False when nothing more came.
  bool Refill();
  // Moves fastEnd over the text read until it reaches `upTo`, the end of the text, or a CR that no
  // LF follows.
  void PassLineEnds(long upTo);
  // Removes every CR between fastEnd and textEnd from the buffer, moving the text behind it down.
  void DropCarriageReturns();

  std::unique_ptr<File> file;
  std::unique_ptr<char[]> buffer;
  long bufferLength = 0;    // bytes in the buffer
  long bufferPosition = 0;  // the first byte not given out yet
  long textEnd = 0;         // the end of what counts: bufferLength, or a 0x1A before it
  // From bufferPosition up to here, an LF follows every CR. It is moved on only as far as a piece
  // needs, so that each byte is looked at for CRs once, by the piece or the lines that take it.
  long fastEnd = 0;
  bool holdsStart = true;     // no byte read from the file has left the buffer
  bool sawEndOfText = false;  // a 0x1A ends the text inside the buffer
  bool fileEnded = false;     // the file has nothing more to give
  bool readFailed = false;
};

}  // namespace platform

#endif  // PLATFORM_DOS_TEXT_READER_H_
