#ifndef IMPORT_EXPORT_PARSER_H_
#define IMPORT_EXPORT_PARSER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "editor_header/header_layout.h"
#include "editor_header/top_line.h"
#include "msgdb/message_record.h"
#include "platform/cp437_text_reader.h"
#include "settings/settings.h"

namespace import {

// How the header of a message read: into the record, or rejected by the line that failed (2 to 5,
// the import's numbers of a message's rejections).
enum class [[nodiscard]] HeaderResult : std::int8_t{
    kRead = 0,     // the header is in the record, TEXT blank; the body follows
    kBadFrom = 2,  // no ':' at 6 of the From line, or the message ended before it
    kBadDate = 3, kBadTo = 4, kBadSubject = 5,
};

// Turns the lines of an export into messages: each top line opens one, its header lines fill a
// record, and the lines up to the next top line or the end of the export are its body. A message
// of the classic form is read in pieces of 89 characters from its top line on, header lines
// included; in the other forms each header line counts once whatever its length, and only the body
// comes in pieces. The reader and the settings must outlive the parser.
class ExportParser {
 public:
  // What the parser asks the reader for at a time: whole pieces, so that a longer line's pieces
  // fall where reading 89 characters at a time would put them.
  static constexpr long kChunkCharacters = 46 * editor_header::kPieceCharacters;
  static_assert(kChunkCharacters <= 4096, "a chunk fits the reader's longest piece");
  static_assert(kChunkCharacters > editor_header::kWidestTopLine + 1, "a top line comes in one chunk");

  ExportParser(platform::Cp437TextReader& exportText, const settings::Settings& settings);
  ExportParser(const ExportParser&) = delete;
  ExportParser& operator=(const ExportParser&) = delete;

  // Finds the next top line and reads the message's header into `record`, which it blanks first.
  // After a rejection the rest of the message is passed over by the next call. None when no message
  // is left: at the end of the export, or after a read error (ReadFailed), which gives no message
  // that it cut inside its header.
  std::optional<HeaderResult> NextMessage(msgdb::MessageRecord& record);
  // The next line of the body of the message just read, a piece of at most 89 characters without
  // its line end, viewed until the next call. False at the message's end, and after a read error.
  bool NextBodyLine(std::string_view& line) {
    if (messageEnded) return false;
    if (NextPiece(line) == Met::kLine) return true;
    messageEnded = true;
    return false;
  }

  // What NextBodyText gave.
  enum class BodyText : std::uint8_t {
    kEnd,    // the message has ended, or a read error ended it
    kLines,  // whole lines, each ended by CR LF: the bytes the memo holds of them
    kPiece,  // one piece, as NextBodyLine gives it
  };
  // The next part of the body of the message just read, viewed until the next call. Lines too short
  // to open a message, that stand in the export as the memo holds them (CR LF ended, no other CR),
  // come many at a time as they are; any other line comes as its pieces. The lines and pieces are
  // those NextBodyLine would give one by one.
  BodyText NextBodyText(std::string_view& bodyText) {
    if (messageEnded) return BodyText::kEnd;
    static_assert(editor_header::kNarrowestTopLine < editor_header::kPieceCharacters, "such a line is one piece");
    // Lines that come together end before a line of another kind, or before the end of what the
    // reader holds: the next line comes as pieces either way.
    if (!chunkOpen && atLineStart && !passingOverLine && !linesJustTaken) {
      bodyText = text.TakeCrLfLines(editor_header::kNarrowestTopLine);
      linesJustTaken = !bodyText.empty();
      if (linesJustTaken) return BodyText::kLines;
    }
    linesJustTaken = false;
    return NextBodyLine(bodyText) ? BodyText::kPiece : BodyText::kEnd;
  }

  bool ReadFailed() const { return text.ReadFailed(); }
  // The top lines found so far, and whether a line that belongs to no message held text.
  std::uint32_t MessagesFound() const { return messagesFound; }
  bool TextOutsideMessages() const { return textOutsideMessages; }

 private:
  // What the next step of the reading met.
  enum class Met { kLine, kTopLine, kEnd };

  // Reads the next chunk; false at the end of the export or after a read error.
  bool ReadChunk();
  // Whether the chunk just read is a whole line that opens a message; it is then kept as the
  // pending top line and the chunk is used up. Most lines are too short or too long to be one.
  bool TakeTopLine() {
    constexpr std::size_t kShortest = editor_header::kNarrowestTopLine;
    constexpr std::size_t kLongest = editor_header::kWidestTopLine + 1;  // and a form feed
    return chunkStartsLine && restEndsLine && rest.size() >= kShortest && rest.size() <= kLongest && KeepTopLine();
  }
  bool KeepTopLine();
  // The next piece of at most 89 characters.
  Met NextPiece(std::string_view& piece) {
    if (!chunkOpen) {
      if (!ReadChunk()) return Met::kEnd;
      if (TakeTopLine()) return Met::kTopLine;
    }
    constexpr std::size_t kLongest = editor_header::kPieceCharacters;
    if (rest.size() >= kLongest) {
      // A piece that fills its 89 characters never holds the line end: a line of exactly 89 gives
      // an empty piece behind it.
      piece = rest.substr(0, kLongest);
      rest.remove_prefix(kLongest);
      if (rest.empty() && !restEndsLine) chunkOpen = false;
      return Met::kLine;
    }
    piece = rest;
    rest = {};
    chunkOpen = false;
    return Met::kLine;
  }
  // The next whole line, or as much of it as a chunk holds; the rest of a longer one is passed over.
  Met NextWholeLine(std::string_view& line);
  // Moves to the next top line, passing over what stands before it.
  bool FindTopLine();

  platform::Cp437TextReader& text;
  const settings::Settings& settings;
  editor_header::TopLineFamily family = editor_header::TopLineFamily::kAny;

  // The chunk being read: what of it is left, whether it ended a line, and whether it still owes a
  // piece (the empty one behind a line that fills its last piece).
  std::string_view rest;
  bool restEndsLine = false;
  bool chunkOpen = false;
  bool chunkStartsLine = false;
  bool atLineStart = true;       // the next chunk begins a line
  bool passingOverLine = false;  // the chunks up to the end of a long header line are not read
  bool linesJustTaken = false;   // NextBodyText gave lines the last time

  // The top line that ended the last message, to open the next one; its area is a copy of its own.
  editor_header::TopLine pendingTopLine;
  char pendingArea[editor_header::kAreaLongest] = {};
  bool hasPendingTopLine = false;
  bool messageEnded = true;
  std::uint32_t messagesFound = 0;
  bool textOutsideMessages = false;
};

}  // namespace import

#endif  // IMPORT_EXPORT_PARSER_H_
