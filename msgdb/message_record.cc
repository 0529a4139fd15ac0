/*
 * Fills the fixed-width record image and defines the schema, whose widths come from the same
 * RecordField constants that place the bytes, so that descriptors and records agree.
 */
#include "msgdb/message_record.h"

#include <cstring>

#include "text/two_digits.h"

namespace msgdb {
namespace {

// The loop stops one short of the array, so a name keeps a zero at its end; the width must fit in
// one byte.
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
  // Clears the digits a longer number may have left.
  BlankField(kTextField);
  static_assert(kTextField.width >= 10, "room for every digit of a 32-bit number");
  // Two digits at a time from the right, one division for each pair.
  char* digit = Field(kTextField) + kTextField.width;
  // 12345 goes in as 45, then 23, which leaves 1 for the single digit below.
  while (blockNumber >= 100) {
    digit -= 2;
    text::WriteTwoDigits(digit, blockNumber % 100);
    blockNumber /= 100;
  }
  // A lone digit, 0 included, gets no leading zero.
  if (blockNumber >= 10) {
    digit -= 2;
    text::WriteTwoDigits(digit, blockNumber);
  } else {
    *--digit = static_cast<char>('0' + blockNumber);
  }
}

}  // namespace msgdb
