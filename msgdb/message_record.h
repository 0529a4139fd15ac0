#ifndef MSGDB_MESSAGE_RECORD_H_
#define MSGDB_MESSAGE_RECORD_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "msgdb/field_spec.h"

namespace msgdb {

// Where a field lies in a record of MSG.DBF.
struct RecordField {
  int offset;
  int width;
};

// The record of MSG.DBF: the deletion flag, then the fields in this order, blank-filled, no
// terminators. messageSchema lists the same fields.
constexpr RecordField kAreaField{1, 30};          // AREA, the message area
constexpr RecordField kFromField{31, 35};         // FROM, the sender's name
constexpr RecordField kFromAddressField{66, 15};  // FROMAD, the sender's address
constexpr RecordField kDateField{81, 8};          // DATE, YYYYMMDD
constexpr RecordField kToField{89, 35};           // TO, the recipient
constexpr RecordField kSubjectField{124, 75};     // SUBJECT
constexpr RecordField kTextField{199, 10};        // TEXT, the memo's first block in MSG.DBT
constexpr int kMessageRecordBytes = 209;
static_assert(kTextField.offset + kTextField.width == kMessageRecordBytes, "the fields fill the record");

constexpr int kMessageFieldCount = 7;
// The fields of MSG.DBF, from which it is created and against which an existing one is checked.
extern const std::array<FieldSpec, kMessageFieldCount> messageSchema;

// The 209-byte image of one record of MSG.DBF, in CP437, as both programs build it.
struct MessageRecord {
  std::array<char, kMessageRecordBytes> bytes;

  MessageRecord() { Blank(); }
  void Blank() { bytes.fill(' '); }  // every byte, the deletion flag included
  void BlankField(RecordField field);
  char* Field(RecordField field) { return bytes.data() + field.offset; }
  std::string_view Text(RecordField field) const {
    return std::string_view(bytes.data() + field.offset, static_cast<std::size_t>(field.width));
  }
  // TEXT as blanks and the block number's decimal digits, right-aligned (block 1: nine blanks, "1").
  void SetMemoBlock(std::uint32_t blockNumber);
};

}  // namespace msgdb

#endif  // MSGDB_MESSAGE_RECORD_H_
