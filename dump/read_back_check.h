#ifndef DUMP_READ_BACK_CHECK_H_
#define DUMP_READ_BACK_CHECK_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "dump/export_layout.h"
#include "msgdb/message_record.h"
#include "settings/settings.h"

namespace dump {

// How loadmsg, with the same settings, reads back the export of one message.
enum class ReadBack : std::uint8_t {
  kSame,     // its record and memo as they are stored, but for the memo's block number
  kSplit,    // a body line is a separator line: the message ends there, and the rest is another
  kChanged,  // some of it comes back otherwise: a field the header lines cannot carry as it is (a
             // zero byte, a line end, a CR, 0x1A, three blanks in a row, an area with a blank, a DATE
             // that holds no date the settings lay out, a name with an address in it), no memo, or a
             // body the export cannot carry (a line longer than the importer's pieces, a bare LF, a
             // CR, a 0x1A, a last line without CR LF)
};

// Reads the header lines with the importer's own header reading, and the body as the export holds
// it; `header` is what LayOutHeader made of the record, `memo` the record's memo, none for a blank
// TEXT.
ReadBack CheckReadBack(const msgdb::MessageRecord& record, const ExportHeader& header,
                       std::optional<std::string_view> memo, const settings::Settings& settings);

}  // namespace dump

#endif  // DUMP_READ_BACK_CHECK_H_
