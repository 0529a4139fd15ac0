#ifndef DUMP_EXPORT_LAYOUT_H_
#define DUMP_EXPORT_LAYOUT_H_

#include <string>
#include <string_view>

#include "msgdb/message_record.h"
#include "settings/settings.h"

namespace dump {

// The header block of one message in the classic form of the export (editor_header/header_layout.h),
// CP437 lines without their line ends: the separator line, a free line, the From line, the To line,
// the Subject line and another free line; the body follows.
struct ExportHeader {
  std::string separator;  // 80 line characters, the area ending at 77, a blank, one line character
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

}  // namespace dump

#endif  // DUMP_EXPORT_LAYOUT_H_
