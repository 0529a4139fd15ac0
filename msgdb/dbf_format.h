#ifndef MSGDB_DBF_FORMAT_H_
#define MSGDB_DBF_FORMAT_H_

// The byte layouts of MSG.DBF (a dBase III table) and MSG.DBT (its memo file). Numbers in both
// files are little-endian. The reader, the writer and the checks all take their offsets from here.

#include <cstdint>

namespace msgdb {

// MSG.DBF file header, 32 bytes:
//   0     version: 0x83 with a memo file, 0x03 without
//   1..3  date of the last update: year - 1900, month 1-12, day 1-31
//   4..7  record count, unsigned 32-bit
//   8..9  header length in bytes: 32 per field + 34
//   10..11 record length in bytes: 1 (deletion flag) + the field lengths
//   12..28 zero
//   29    language driver: the code page of the text, which readers decode by; 0 says nothing
//   30..31 zero
constexpr int kFileHeaderBytes = 32;
constexpr int kVersionOffset = 0;
constexpr int kUpdateDateOffset = 1;
constexpr int kRecordCountOffset = 4;
constexpr int kHeaderLengthOffset = 8;
constexpr int kRecordLengthOffset = 10;
constexpr std::uint8_t kVersionWithMemo = 0x83;
constexpr std::uint8_t kVersionWithoutMemo = 0x03;
constexpr int kLanguageDriverOffset = 29;
constexpr std::uint8_t kNoLanguageDriver = 0x00;
constexpr std::uint8_t kCodePage437Driver = 0x01;  // DOS USA, code page 437: all text of MSG.DBF
// What DbfTable::Close rewrites from offset 1: the date and the record count, in one write.
constexpr int kUpdateBytes = 7;

// Field descriptor, 32 bytes each, from offset 32 in field order:
//   0..10 name, zero-filled   11 type letter   12..15 zero
//   16    length              17 decimals      18..31 zero
constexpr int kDescriptorBytes = 32;
constexpr int kFieldNameBytes = 11;
constexpr int kDescriptorTypeOffset = 11;
constexpr int kDescriptorLengthOffset = 16;
constexpr int kDescriptorDecimalsOffset = 17;

// After the descriptors: 0x0D ends them, then one 0x00. Some writers leave out the 0x00.
constexpr char kDescriptorTerminator = 0x0D;
constexpr int kHeaderTrailerBytes = 2;

// Records follow the header; a 0x1A follows the last record. The first byte of a record is its
// deletion flag, a blank while the record is live.
constexpr char kEndOfFile = 0x1A;
constexpr char kLiveRecordFlag = ' ';

// MSG.DBT: 512-byte blocks, block 0 the header. Header bytes 0..3 hold the next free block number,
// unsigned 32-bit; bytes 4..511 are zero. A memo starts at a block boundary and ends with 1A 1A;
// every line of it ends in CR LF. The gap up to the next memo is zero-filled.
constexpr int kMemoBlockBytes = 512;
constexpr int kNextFreeBlockBytes = 4;
constexpr char kMemoEnd[2] = {0x1A, 0x1A};

// Numbers in both files, low byte first.
inline void PutUint16(char* out, std::uint16_t value) {
  out[0] = static_cast<char>(value & 0xFF);
  out[1] = static_cast<char>(value >> 8);
}

inline void PutUint32(char* out, std::uint32_t value) {
  for (int index = 0; index < 4; ++index) out[index] = static_cast<char>((value >> (8 * index)) & 0xFF);
}

inline std::uint16_t GetUint16(const char* in) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(in[0]) | static_cast<unsigned char>(in[1]) << 8);
}

inline std::uint32_t GetUint32(const char* in) {
  std::uint32_t value = 0;
  for (int index = 3; index >= 0; --index) value = value << 8 | static_cast<unsigned char>(in[index]);
  return value;
}

}  // namespace msgdb

#endif  // MSGDB_DBF_FORMAT_H_
