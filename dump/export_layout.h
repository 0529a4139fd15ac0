#ifndef DUMP_EXPORT_LAYOUT_H_
#define DUMP_EXPORT_LAYOUT_H_

#include <string>
#include <string_view>

#include "msgdb/message_record.h"
#include "settings/settings.h"

namespace dump {

// The export layout that loadmsg reads, as the message editor writes it. Positions count from 0.
namespace export_layout {
constexpr int kSeparatorCharacters = 80;  // the first and the last a line character
constexpr int kAreaEnd = 77;              // the area name ends here; 78 is a blank
constexpr int kSeparatorBlank = 78;
constexpr char kLightLine = '\xC4';   // ─
constexpr char kDoubleLine = '\xCD';  // ═
constexpr int kLabelColon = 6;        // of the From, To and Subject lines
constexpr int kFieldStart = 8;        // the name, the recipient and the subject
constexpr int kFromAddressStart = 44;
// The importer reads a line in pieces of at most this many characters, and a piece that fills
// them takes the line's end as a line of its own. Header lines must be shorter.
constexpr int kPieceCharacters = 89;
}  // namespace export_layout

// The header block of one message, CP437 lines without their line ends: the separator line, a free
// line, the From line, the To line, the Subject line and another free line; the body follows.
struct ExportHeader {
  std::string separator;  // line characters, the area ending at 77, a blank, one line character
  std::string fromLine;   // the name at 8, the address at 44, the date at dateColumn
  std::string toLine;
  std::string subjectLine;
};

// Lays out the record's header by the settings (the date's column and its [Fecha] layout, with a
// four-digit year). A DATE that holds no date is left out; so is a date whose column is negative.
void LayOutHeader(const msgdb::MessageRecord& record, const settings::Settings& settings, ExportHeader& header);

// Splits a memo into its lines, each ended by CR LF: takes the next line off `memo` into `line`,
// `ended` false for a last line without CR LF. False when the memo is used up.
bool NextMemoLine(std::string_view& memo, std::string_view& line, bool& ended);

// Whether a line, as the importer reads it (its length without the line end), is a separator line:
// it ends the message before it and opens another.
bool IsSeparatorLine(std::string_view line);

}  // namespace dump

#endif  // DUMP_EXPORT_LAYOUT_H_
