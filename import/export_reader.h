#ifndef IMPORT_EXPORT_READER_H_
#define IMPORT_EXPORT_READER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

namespace import {

// Reads an export as MS-DOS text in code page 437, whichever of two character sets it is written
// in, and gives it out in the pieces the import reads. An export is UTF-8 when it begins with a
// byte-order mark, or when its first line that is a separator line in either character set is one
// in UTF-8; otherwise it is CP437 and read as it is. Each line of a UTF-8 export is converted to
// CP437 before it is cut into pieces: a character that CP437 lacks, or whose CP437 byte would end
// the line or the text (LF, 0x1A), becomes '?', and so does every byte that belongs to no
// well-formed UTF-8 character. The reader owns its file.
class ExportReader {
 public:
  explicit ExportReader(std::unique_ptr<platform::File> openFile);
  ExportReader(const ExportReader&) = delete;
  ExportReader& operator=(const ExportReader&) = delete;

  // The next piece, as DosTextReader::NextPiece gives it for a reader that keeps its bare CRs, with
  // MessageImporter::kLineCharacters characters at most: `text` without the newline, viewed until
  // the next call, and `endsLine` when the newline came with it. False at the end of the text and
  // after a read error. The first call reads ahead to decide the character set: up to the first
  // separator line, or until it holds kLookAheadBytes (and the rest of a run of the file's text);
  // an export without a separator line that early is taken as CP437.
  bool NextPiece(std::string_view& text, bool& endsLine) {
    // Once a CP437 export's look-ahead is given out, its pieces come straight from the file's buffer.
    if (direct) return reader.NextPiece(text, endsLine, pieceCharacters);
    return NextHeldPiece(text, endsLine);
  }

  bool ReadFailed() const { return reader.ReadFailed(); }
  // Closes the file; false when the platform reports a failure.
  bool Close() { return reader.Close(); }

  static constexpr std::size_t kLookAheadBytes = 64 * 1024;

 private:
  enum class Encoding { kUndecided, kCp437, kUtf8 };

  // The pieces while they come through `held`: the look-ahead, and every piece of a UTF-8 export.
  bool NextHeldPiece(std::string_view& text, bool& endsLine);
  // Reads ahead to the byte-order mark or the first separator line, and holds what it read.
  void Decide();
  // Takes the next run of the file's text into `held`, converted when the export is UTF-8. False
  // when nothing more came.
  bool Take();
  // Appends a run of the file's text to `held`, and the newline when the run ends a line.
  void Hold(std::string_view run, bool endsLine);
  // Marks the end of the text; a UTF-8 character that it cut off becomes '?'.
  void EndText();
  bool IsSeparatorLine(std::string_view line) const;

  platform::DosTextReader reader;
  const long pieceCharacters;
  Encoding encoding = Encoding::kUndecided;
  bool direct = false;
  bool textEnded = false;  // the file has given its last run
  std::string held;        // CP437 text not given out yet, from heldStart on; '\n' ends a line
  std::size_t heldStart = 0;
  std::string unfinished;  // the first bytes of a UTF-8 character that the last run cut off
};

}  // namespace import

#endif  // IMPORT_EXPORT_READER_H_
