#ifndef EDITOR_HEADER_HEADER_FIELDS_H_
#define EDITOR_HEADER_HEADER_FIELDS_H_

#include <cstdint>
#include <string_view>

#include "msgdb/message_record.h"
#include "settings/date_field_parser.h"
#include "settings/date_source.h"
#include "settings/settings.h"

namespace editor_header {

// Result of ReadFromLine.
enum class [[nodiscard]] FromLineResult : std::int8_t{
    kRead = 0,
    kNoMark = 1,          // no ':' at 6: nothing was taken
    kDateUnreadable = 2,  // FROM and FROMAD are taken; DATE is blank
};

// AREA as blanks and then the area from its first character on.
void TakeArea(std::string_view area, msgdb::MessageRecord& record);

// Sets `field` to blanks and copies into it the text from `start` of `line`, up to the line's end, a
// zero byte or the first of three blanks in a row (the editor pads its columns with blanks), at most
// `width` characters. Nothing is copied when `line` ends before `start`.
void CopyField(std::string_view line, int start, msgdb::RecordField field, int width, msgdb::MessageRecord& record);

// The number of characters of the FidoNet address that begins `text` and ends at a blank, a zero
// byte or the end of `text`: zone:net/node or net/node, with an optional .point and an optional
// @domain, the numbers in decimal digits. 0 when `text` does not begin with one.
int FidoAddressLength(std::string_view text);

// Where the sender's address begins on a From line of an export: the first column from 36 to 44 at
// which a FidoNet address begins after a blank; 44 when none does.
int AddressColumn(std::string_view fromLine);

// Where a search for the date begins on the sender's line: after the word that begins at
// `addressColumn`, and at 44 at the earliest.
int DateSearchStart(std::string_view senderLine, int addressColumn);

// Reads DATE by the settings at `column` of `atColumn`; when it does not read there and `search` is
// on, the first date that reads on `senderLine` from `searchFrom` on. With the search on, the
// English month names serve after the settings' ones, at the column too. DATE is blank on failure.
settings::DateParseResult ReadDate(const settings::DateSource& atColumn, std::int16_t column,
                                   std::string_view senderLine, int searchFrom, const settings::Settings& settings,
                                   bool search, msgdb::MessageRecord& record);

// The header lines of an export, each without its line end. Each needs ':' at 6 and takes nothing
// without it. The From line gives FROM from 8, FROMAD from where the address begins (FROM stops
// before it), and DATE as ReadDate reads it from Comienzo; the To line TO from 8, the Subject line
// SUBJECT from 8.
FromLineResult ReadFromLine(std::string_view line, const settings::Settings& settings, bool searchDate,
                            msgdb::MessageRecord& record);
bool ReadToLine(std::string_view line, msgdb::MessageRecord& record);
bool ReadSubjectLine(std::string_view line, msgdb::MessageRecord& record);

}  // namespace editor_header

#endif  // EDITOR_HEADER_HEADER_FIELDS_H_
