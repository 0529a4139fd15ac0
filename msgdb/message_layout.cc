/*
 * Holds a file's header against the fixed lengths and messageSchema; HasMessageLayout decodes raw
 * bytes for the two smaller checks, which MessageTable also calls with an open table's values.
 */
#include "msgdb/message_layout.h"

#include "msgdb/dbf_format.h"
#include "msgdb/field_spec.h"
#include "msgdb/message_record.h"

namespace msgdb {

bool HasMessageTableLengths(std::uint16_t headerLength, std::uint16_t recordLength) {
  return recordLength == kMessageRecordBytes &&
         (headerLength == kMessageHeaderBytes || headerLength == kShortMessageHeaderBytes);
}

bool HasMessageFields(const FieldSpec* fields, std::uint16_t fieldCount) {
  // Checked first, because the loop reads seven entries whatever the count says.
  if (fieldCount != kMessageFieldCount) return false;
  for (int index = 0; index < kMessageFieldCount; ++index) {
    if (fields[index] != messageSchema[index]) return false;
  }
  return true;
}

bool HasMessageLayout(std::string_view header, std::int64_t fileSize) {
  if (header.size() < static_cast<std::size_t>(kFileHeaderBytes)) return false;
  const std::uint16_t headerLength = GetUint16(header.data() + kHeaderLengthOffset);
  // Past this check even the short header, 257 bytes, covers all seven descriptors, which end at
  // byte 256.
  if (static_cast<std::uint8_t>(header[kVersionOffset]) != kVersionWithMemo ||
      !HasMessageTableLengths(headerLength, GetUint16(header.data() + kRecordLengthOffset)) ||
      header.size() < headerLength) {
    return false;
  }
  FieldSpec fields[kMessageFieldCount];
  for (int index = 0; index < kMessageFieldCount; ++index) {
    fields[index] = FieldOfDescriptor(header.data() + kFileHeaderBytes + kDescriptorBytes * index);
  }
  const std::uint32_t recordCount = GetUint32(header.data() + kRecordCountOffset);
  // The product needs 64 bits. Two records behind a 258-byte header need 676 bytes; a longer file
  // passes.
  return HasMessageFields(fields, kMessageFieldCount) &&
         fileSize >= headerLength + static_cast<std::int64_t>(recordCount) * kMessageRecordBytes;
}

}  // namespace msgdb
