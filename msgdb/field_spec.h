#ifndef MSGDB_FIELD_SPEC_H_
#define MSGDB_FIELD_SPEC_H_

#include <array>
#include <cstdint>

#include "msgdb/dbf_format.h"

namespace msgdb {

// One field of a dBase table, as DbfTable::Create takes it and DbfTable::LoadDescriptors gives it.
struct FieldSpec {
  std::array<char, kFieldNameBytes> name;  // up to 10 characters, then zero bytes
  char type;                               // 'C' character, 'D' date, 'M' memo
  std::uint8_t length;                     // width in the record
  std::uint8_t decimals;
};

bool operator==(const FieldSpec& a, const FieldSpec& b);
inline bool operator!=(const FieldSpec& a, const FieldSpec& b) { return !(a == b); }

// The field that a 32-byte field descriptor of a table's header describes: its name up to the first
// zero byte, its type, length and decimals.
FieldSpec FieldOfDescriptor(const char* descriptor);

}  // namespace msgdb

#endif  // MSGDB_FIELD_SPEC_H_
