#ifndef DUMP_JSON_LINE_H_
#define DUMP_JSON_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgdb/message_record.h"

namespace dump {

// Appends the line of --json for the record numbered `number` to `out`: one JSON object in UTF-8
// and a line end. Its members, in this order: "record" (the number), "area", "from", "address",
// "date", "to", "subject" and "body". The fields lose the blanks that fill them out; "date" is
// "YYYY-MM-DD", or null when DATE holds no eight digits; "body" is the memo with each CR LF as a
// line end, "" without a memo. Every character is the one CP437 shows, but for the control bytes
// (0x00 to 0x1F and 0x7F), which are escaped, as are '"' and '\': \b \t \n \f \r, the others as
// \u00XX in small hex digits.
void AppendJsonLine(std::string& out, std::uint32_t number, const msgdb::MessageRecord& record,
                    std::optional<std::string_view> memo);

}  // namespace dump

#endif  // DUMP_JSON_LINE_H_
