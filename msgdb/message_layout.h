#ifndef MSGDB_MESSAGE_LAYOUT_H_
#define MSGDB_MESSAGE_LAYOUT_H_

#include <cstdint>
#include <string_view>

#include "msgdb/dbf_format.h"
#include "msgdb/field_spec.h"
#include "msgdb/message_record.h"

namespace msgdb {

// The header of a message table: the file header, a descriptor per field and 0D 00, 258 bytes.
// Some writers end the descriptors with 0x0D alone, one byte shorter; records then start there.
constexpr int kMessageHeaderBytes = kFileHeaderBytes + kDescriptorBytes * kMessageFieldCount + kHeaderTrailerBytes;
constexpr int kShortMessageHeaderBytes = kMessageHeaderBytes - 1;

// Whether a dBase file is a message table of this layout: version 0x83 (a table with a memo file),
// the seven fields of messageSchema, a header of kMessageHeaderBytes (or kShortMessageHeaderBytes),
// records of 209 bytes, and a file long enough for the records its header counts.
// `header` holds the first bytes of the file, its whole header at least; `fileSize` is its size.
bool HasMessageLayout(std::string_view header, std::int64_t fileSize);

// The parts of that check: the lengths of a message table's header and records, and its fields.
bool HasMessageTableLengths(std::uint16_t headerLength, std::uint16_t recordLength);
bool HasMessageFields(const FieldSpec* fields, std::uint16_t fieldCount);

}  // namespace msgdb

#endif  // MSGDB_MESSAGE_LAYOUT_H_
