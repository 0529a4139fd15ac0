#include "msgdb/message_record.h"

#include <cstring>

namespace msgdb {
namespace {

FieldSpec MakeField(const char* name, char type, RecordField field) {
  FieldSpec result{{}, type, static_cast<std::uint8_t>(field.width), 0};
  for (std::size_t index = 0; index < result.name.size() - 1 && name[index] != '\0'; ++index)
    result.name[index] = name[index];
  return result;
}

}  // namespace

const std::array<FieldSpec, kMessageFieldCount> messageSchema = {
    MakeField("AREA", 'C', kAreaField), MakeField("FROM", 'C', kFromField), MakeField("FROMAD", 'C', kFromAddressField),
    MakeField("DATE", 'D', kDateField), MakeField("TO", 'C', kToField),     MakeField("SUBJECT", 'C', kSubjectField),
    MakeField("TEXT", 'M', kTextField),
};

void MessageRecord::BlankField(RecordField field) {
  std::memset(bytes.data() + field.offset, ' ', static_cast<std::size_t>(field.width));
}

void MessageRecord::SetMemoBlock(std::uint32_t blockNumber) {
  BlankField(kTextField);
  char* digit = Field(kTextField) + kTextField.width;
  do {
    *--digit = static_cast<char>('0' + blockNumber % 10);
    blockNumber /= 10;
  } while (blockNumber != 0);
}

}  // namespace msgdb
