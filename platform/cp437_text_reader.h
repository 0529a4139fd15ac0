#ifndef PLATFORM_CP437_TEXT_READER_H_
#define PLATFORM_CP437_TEXT_READER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

namespace platform {

// Whether a whole line of text, in CP437 and without its line end, opens a message of an export.
// Any form of that line counts: the reader only uses it to tell the export's character set.
using TopLineTest = bool (*)(std::string_view line);

// Reads MS-DOS text (every CR dropped, 0x1A ends it) as CP437, whichever of CP437 and UTF-8 the
// file is written in, and gives it out in pieces of at most `pieceCharacters` CP437 characters.
//
// The first NextPiece call reads kLookAheadBytes of the text ahead (and the rest of the line, or of
// the 4096 bytes of it, it is in) to decide. The text is UTF-8 when it begins with a byte-order
// mark, which is not part of it. Given a topLineTest, the first line that ends within the look-ahead
// and passes it, as it is or converted from UTF-8, decides: converted only, UTF-8; as it is with a
// byte from 0x80 on, CP437; all ASCII, as without a test. No such line: CP437. Without a test, it
// is UTF-8 when its first kLookAheadBytes are well-formed UTF-8 (the last character may be cut off)
// that holds a character of two bytes or more. UTF-8 is converted to CP437 line by line: a character
// that CP437 lacks, or whose CP437 byte would end the line or the text (◙ and →), becomes '?', and
// so does every byte that belongs to no well-formed character. The reader owns its file.
class Cp437TextReader {
 public:
  // pieceCharacters is 1 to 4096. topLineTest may be nullptr (a text that is not an export).
  Cp437TextReader(std::unique_ptr<File> file, long pieceCharacters, TopLineTest topLineTest);
  Cp437TextReader(const Cp437TextReader&) = delete;
  Cp437TextReader& operator=(const Cp437TextReader&) = delete;

  // The next piece, as DosTextReader::NextPiece gives it: `text` without the newline, viewed until
  // the next call, `endsLine` when the newline came with it. False at the end and after a read error.
  bool NextPiece(std::string_view& text, bool& endsLine) {
    // The pieces of CP437 text come straight from the file's buffer, the look-ahead's too whenever the
    // buffer still holds it (DosTextReader::Rewind), and otherwise once it is given out.
    if (direct) return reader.NextPiece(text, endsLine, pieceCharacters);
    return NextHeldPiece(text, endsLine);
  }

  // The whole lines from here on that DosTextReader::TakeCrLfLines gives, with pieceCharacters, once
  // the text comes straight from the file's buffer: CP437 text after its look-ahead. Empty until
  // then, and for UTF-8 text, whose lines come only as pieces.
  std::string_view TakeCrLfLines(long shorterThan) {
    return direct ? reader.TakeCrLfLines(shorterThan, pieceCharacters) : std::string_view();
  }

  bool ReadFailed() const { return reader.ReadFailed(); }
  bool Close() { return reader.Close(); }                      // false when the platform reports a failure
  bool IsUtf8() const { return encoding == Encoding::kUtf8; }  // decided by the first NextPiece call

  static constexpr std::size_t kLookAheadBytes = 64 * 1024;

 private:
  enum class Encoding { kUndecided, kCp437, kUtf8 };

  // The pieces while they come through `held`: the look-ahead, and every piece of UTF-8 text.
  bool NextHeldPiece(std::string_view& text, bool& endsLine);
  // Reads ahead, decides the character set and holds what was read, converted when it is UTF-8.
  void Decide();
  // The character set of the look-ahead, a byte-order mark aside.
  Encoding EncodingOf(std::string_view lookAhead) const;
  // Takes the next run of the file's text into `held`. False when nothing more came.
  bool Take();
  // Appends a run of the file's text to `held`, and the newline when the run ends a line.
  void Hold(std::string_view run, bool endsLine);
  // Marks the end of the text; a UTF-8 character that it cut off becomes '?'.
  void EndText();

  DosTextReader reader;
  const long pieceCharacters;
  const TopLineTest isTopLine;
  Encoding encoding = Encoding::kUndecided;
  bool direct = false;
  bool textEnded = false;  // the file has given its last run
  std::string held;        // CP437 text not given out yet, from heldStart on; '\n' ends a line
  std::size_t heldStart = 0;
  std::string unfinished;  // the first bytes of a UTF-8 character that the last run cut off
};

}  // namespace platform

#endif  // PLATFORM_CP437_TEXT_READER_H_
