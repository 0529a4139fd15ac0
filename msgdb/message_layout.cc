#include "msgdb/message_layout.h"

#include "msgdb/dbf_format.h"
#include "msgdb/field_spec.h"
#include "msgdb/message_record.h"

namespace msgdb {
namespace {

// A descriptor as DbfTable::LoadDescriptors gives it: the name up to its first zero byte.
FieldSpec DescriptorAt(std::string_view header, int index) {
  const char* descriptor = header.data() + kFileHeaderBytes + kDescriptorBytes * index;
  FieldSpec field{{},
                  descriptor[kDescriptorTypeOffset],
                  static_cast<std::uint8_t>(descriptor[kDescriptorLengthOffset]),
                  static_cast<std::uint8_t>(descriptor[kDescriptorDecimalsOffset])};
  field.name.fill('\0');
  for (int at = 0; at < kFieldNameBytes && descriptor[at] != '\0'; ++at) field.name[at] = descriptor[at];
  return field;
}

}  // namespace

bool HasMessageLayout(std::string_view header, std::int64_t fileSize) {
  constexpr int kHeaderLength = kDescriptorBytes * (kMessageFieldCount + 1) + kHeaderTrailerBytes;
  static_assert(kHeaderLength == 258, "seven descriptors");
  if (header.size() < static_cast<std::size_t>(kFileHeaderBytes)) return false;
  const std::uint16_t headerLength = GetUint16(header.data() + kHeaderLengthOffset);
  if (static_cast<std::uint8_t>(header[kVersionOffset]) != kVersionWithMemo ||
      GetUint16(header.data() + kRecordLengthOffset) != kMessageRecordBytes ||
      (headerLength != kHeaderLength && headerLength != kHeaderLength - 1) || header.size() < headerLength) {
    return false;
  }
  for (int index = 0; index < kMessageFieldCount; ++index) {
    if (DescriptorAt(header, index) != messageSchema[index]) return false;
  }
  const std::uint32_t recordCount = GetUint32(header.data() + kRecordCountOffset);
  return fileSize >= headerLength + static_cast<std::int64_t>(recordCount) * kMessageRecordBytes;
}

}  // namespace msgdb
