#include "platform/dos_text_reader.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// On x86-64 the body's lines are looked at with AVX2 where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#define DOS_TEXT_READER_AVX2 1
#include <immintrin.h>
#endif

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

// The bytes looked at together for line ends.
constexpr long kWindowBytes = 64;

// For the kWindowBytes bytes from `text`, a bit for each (the first byte's lowest): in `returns`, the
// CRs; in `odd`, the bytes at which a CR LF breaks: a CR that no LF follows, or a byte that is no CR
// before an LF. Reads one byte past the window.
struct LineEnds {
  std::uint64_t returns;
  std::uint64_t odd;
};

LineEnds LineEndsAt(const char* text) {
#if defined(__SSE2__)
  const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
  const __m128i newlines = _mm_set1_epi8(kNewline);
  LineEnds ends{0, 0};
  __m128i odd = _mm_setzero_si128();
  for (int part = 0; part < 4; ++part) {
    const char* at = text + 16 * part;
    const __m128i isReturn = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), carriageReturns);
    const __m128i isNewlineAfter = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), newlines);
    odd = _mm_or_si128(odd, _mm_xor_si128(isReturn, isNewlineAfter));
    ends.returns |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(isReturn))) << (16 * part);
  }
  // Most windows have no odd byte: its bits are gathered only when one has.
  if (_mm_movemask_epi8(odd) != 0) {
    for (int index = 0; index < kWindowBytes; ++index) {
      if ((text[index] == kCarriageReturn) != (text[index + 1] == kNewline)) ends.odd |= std::uint64_t{1} << index;
    }
  }
  return ends;
#else
  LineEnds ends{0, 0};
  for (int index = 0; index < kWindowBytes; ++index) {
    const bool isReturn = text[index] == kCarriageReturn;
    if (isReturn) ends.returns |= std::uint64_t{1} << index;
    if (isReturn != (text[index + 1] == kNewline)) ends.odd |= std::uint64_t{1} << index;
  }
  return ends;
#endif
}

#if defined(DOS_TEXT_READER_AVX2)
// LineEndsAt with the 32-byte compares of AVX2, for the processors that have them.
__attribute__((target("avx2"))) LineEnds LineEndsAtAvx2(const char* text) {
  const __m256i carriageReturns = _mm256_set1_epi8(kCarriageReturn);
  const __m256i newlines = _mm256_set1_epi8(kNewline);
  const __m256i lowReturns =
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text)), carriageReturns);
  const __m256i highReturns =
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32)), carriageReturns);
  const __m256i lowNewlines =
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 1)), newlines);
  const __m256i highNewlines =
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 33)), newlines);
  LineEnds ends{static_cast<std::uint32_t>(_mm256_movemask_epi8(lowReturns)) |
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(highReturns))) << 32,
                0};
  const __m256i odd =
      _mm256_or_si256(_mm256_xor_si256(lowReturns, lowNewlines), _mm256_xor_si256(highReturns, highNewlines));
  if (!_mm256_testz_si256(odd, odd)) {
    ends.odd = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_xor_si256(lowReturns, lowNewlines))) |
               static_cast<std::uint64_t>(
                   static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_xor_si256(highReturns, highNewlines))))
                   << 32;
  }
  return ends;
}
#endif

// The window's bytes: in place, or for the last window, from `last`, with zeros past the end so
// that a CR last of all has no LF.
inline const char* WindowBytes(const char* text, long window, long end, char (&last)[kWindowBytes + 1]) {
  if (end - window > kWindowBytes) return text + window;
  std::memset(last, 0, sizeof last);
  std::memcpy(last, text + window, static_cast<std::size_t>(end - window));
  return last;
}

// Takes the lines that end in a window from `window`, whose line ends are `ends`, up to its first
// odd byte; true when the run may go on into the next window.
inline bool TakeWindowLines(LineEnds ends, long window, long lastStart, long longest, long& lineStart) {
  static_assert(kWindowBytes <= 64, "a bit of the masks for each byte");
  // The CRs before the first odd byte end lines, each with the LF behind it.
  std::uint64_t returns = ends.odd != 0 ? ends.returns & ((ends.odd & (~ends.odd + 1)) - 1) : ends.returns;
  for (; returns != 0; returns &= returns - 1) {
    const long at = window + __builtin_ctzll(returns);
    if (at - lineStart > longest) return false;
    lineStart = at + 2;
    if (lineStart > lastStart) return false;
  }
  // The line at hand has no CR before the next window: it is longer than a line may be.
  return ends.odd == 0 && window + kWindowBytes - lineStart <= longest;
}

// Where the run of lines from `start` ends that are each ended by CR LF, with no other CR or LF in
// them and at most `longest` characters before their CR, and that begin at or before `lastStart`;
// only the bytes before `end` count. The end of the run is the start of the first line that is not
// one of them: `start` when the first is not. `EndsAt` gives the line ends of a window.
template <LineEnds (*EndsAt)(const char*)>
__attribute__((always_inline)) inline long CrLfLinesEndWith(const char* text, long start, long lastStart, long end,
                                                            long longest) {
  long lineStart = start;
  // A window sees an LF only behind a byte of its own: one that opens the run is looked at here.
  if (lineStart > lastStart || lineStart >= end || text[lineStart] == kNewline) return lineStart;
  long window = start;
  // First the windows that lie wholly before `end` and whose lines all begin before lastStart, as
  // long as their lines are ordinary: two CRs of a window are less than a window apart, so that
  // only its first line can be too long.
  if (longest >= kWindowBytes) {
    const long plainLimit = std::min(end, lastStart) - kWindowBytes - 1;
    // How far into the window the CR of the line at hand stands at the latest. At most longest
    // + 1, so that an int holds it; the line begins longest before that place.
    int room = static_cast<int>(longest);
    const int roomAfterLastCr = static_cast<int>(longest) + 2 - static_cast<int>(kWindowBytes);
    for (; window < plainLimit; window += kWindowBytes) {
      const LineEnds ends = EndsAt(text + window);
      if (ends.odd != 0) break;  // looked at again below
      if (ends.returns == 0) {
        if (room < kWindowBytes) return window + room - longest;
        room -= kWindowBytes;
        continue;
      }
      if (__builtin_ctzll(ends.returns) > room) return window + room - longest;
      // The line its last CR begins has fewer characters in it than a window.
      room = (63 ^ __builtin_clzll(ends.returns)) + roomAfterLastCr;
    }
    lineStart = window + room - longest;
  }
  char last[kWindowBytes + 1];
  for (; window < end; window += kWindowBytes) {
    const LineEnds ends = EndsAt(WindowBytes(text, window, end, last));
    if (!TakeWindowLines(ends, window, lastStart, longest, lineStart) || end - window <= kWindowBytes) break;
  }
  return lineStart;
}

// CrLfLinesEndWith the compares of SSE2 or of plain code. Not inlined: the caller stays light on the
// processors that take the AVX2 one.
__attribute__((noinline)) long CrLfLinesEnd(const char* text, long start, long lastStart, long end, long longest) {
  return CrLfLinesEndWith<LineEndsAt>(text, start, lastStart, end, longest);
}

#if defined(DOS_TEXT_READER_AVX2)
// CrLfLinesEndWith the 32-byte compares of AVX2.
__attribute__((target("avx2"))) long CrLfLinesEndAvx2(const char* text, long start, long lastStart, long end,
                                                      long longest) {
  return CrLfLinesEndWith<LineEndsAtAvx2>(text, start, lastStart, end, longest);
}
#endif

// CrLfLinesEnd with the widest compares the processor has.
long FindCrLfLinesEnd(const char* text, long start, long lastStart, long end, long longest) {
#if defined(DOS_TEXT_READER_AVX2)
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (hasAvx2) return CrLfLinesEndAvx2(text, start, lastStart, end, longest);
#endif
  return CrLfLinesEnd(text, start, lastStart, end, longest);
}

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<File> openFile) : file(std::move(openFile)) {}

bool DosTextReader::Refill() {
  if (sawEndOfText || fileEnded) return false;
  if (!buffer) {
    buffer.reset(new (std::nothrow) char[kBufferBytes + kLineEndBlockBytes]);
    if (!buffer) {
      readFailed = fileEnded = true;
      return false;
    }
  }
  const long kept = bufferLength - bufferPosition;
  if (bufferPosition > 0) holdsStart = false;
  std::memmove(buffer.get(), buffer.get() + bufferPosition, static_cast<std::size_t>(kept));
  fastEnd = std::max(fastEnd - bufferPosition, 0L);
  bufferPosition = 0;
  bufferLength = kept;
  const long count = file->Read(buffer.get() + kept, kBufferBytes - kept);
  // The bytes past the text that a search for a line end reads, never to use them, are zeros.
  std::memset(buffer.get() + kept + std::max(count, 0L), 0, kLineEndBlockBytes);
  if (count <= 0) {
    readFailed = count < 0;
    fileEnded = true;
    // After a read error no more text is given: none is left to give.
    if (readFailed) bufferLength = 0;
    textEnd = bufferLength;
    return false;
  }
  const char* endOfText = Find(buffer.get() + kept, kEndOfText, count);
  bufferLength = kept + count;
  sawEndOfText = endOfText != nullptr;
  textEnd = sawEndOfText ? endOfText - buffer.get() : bufferLength;
  return true;
}

void DosTextReader::PassLineEnds(long upTo) {
  const char* text = buffer.get();
  long at = std::max(fastEnd, bufferPosition);
  while (at < upTo && at < textEnd) {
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

bool DosTextReader::NextPieceOfAnyKind(std::string_view& text, bool& endsLine, long maxCharacters) {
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
    if (bufferPosition + length > fastEnd) PassLineEnds(bufferPosition + length);
    if (bufferPosition + length > fastEnd) {
      DropCarriageReturns();
      continue;
    }
    text = std::string_view(start, static_cast<std::size_t>(length));
    bufferPosition += taken;
    return true;
  }
}

std::string_view DosTextReader::TakeCrLfLines(long shorterThan, long maxCharacters) {
  assert(shorterThan > 0 && shorterThan < maxCharacters && maxCharacters <= kLongestPiece);
  if (readFailed) return {};
  // NextPiece reads the file on for a line that begins closer to the end of the buffer than this,
  // unless the file has nothing more to give.
  const long lastStart = sawEndOfText || fileEnded ? textEnd : textEnd - (maxCharacters + 2);
  const long start = bufferPosition;
  const long end = FindCrLfLinesEnd(buffer.get(), start, lastStart, textEnd, shorterThan - 1);
  bufferPosition = end;
  fastEnd = std::max(fastEnd, end);
  return std::string_view(buffer.get() + start, static_cast<std::size_t>(end - start));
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
  holdsStart = false;
  bufferPosition = bufferLength = textEnd = fastEnd = 0;
  return closed;
}

}  // namespace platform
