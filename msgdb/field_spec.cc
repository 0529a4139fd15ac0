/*
 * Decodes a raw header descriptor into a FieldSpec and compares two of them member by member.
 */
#include "msgdb/field_spec.h"

namespace msgdb {

bool operator==(const FieldSpec& a, const FieldSpec& b) {
  return a.name == b.name && a.type == b.type && a.length == b.length && a.decimals == b.decimals;
}

FieldSpec FieldOfDescriptor(const char* descriptor) {
  FieldSpec field{{},
                  descriptor[kDescriptorTypeOffset],
                  static_cast<std::uint8_t>(descriptor[kDescriptorLengthOffset]),
                  static_cast<std::uint8_t>(descriptor[kDescriptorDecimalsOffset])};
  // Equality compares the whole name array, so bytes behind the descriptor's first zero must not
  // get in.
  field.name.fill('\0');
  for (int at = 0; at < kFieldNameBytes && descriptor[at] != '\0'; ++at) field.name[at] = descriptor[at];
  return field;
}

}  // namespace msgdb
