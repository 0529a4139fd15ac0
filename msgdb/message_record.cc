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

// The digits of 00 to 99, two by two.
struct DigitPairs {
  char digits[200];
  constexpr DigitPairs() : digits() {
    for (int value = 0; value < 100; ++value) {
      digits[2 * value] = static_cast<char>('0' + value / 10);
      digits[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
  }
};
constexpr DigitPairs kDigitPairs;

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
  static_assert(kTextField.width >= 10, "room for every digit of a 32-bit number");
  // Two digits at a time from the right, one division for each pair.
  char* digit = Field(kTextField) + kTextField.width;
  while (blockNumber >= 100) {
    digit -= 2;
    std::memcpy(digit, kDigitPairs.digits + 2 * (blockNumber % 100), 2);
    blockNumber /= 100;
  }
  if (blockNumber >= 10) {
    digit -= 2;
    std::memcpy(digit, kDigitPairs.digits + 2 * blockNumber, 2);
  } else {
    *--digit = static_cast<char>('0' + blockNumber);
  }
}

}  // namespace msgdb
