#ifndef TESTING_TEST_BYTES_H_
#define TESTING_TEST_BYTES_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace msgdb {

// Bytes written out in hex, "83 7C 03", blanks ignored; for expected file contents in tests.
inline std::string Bytes(const char* hex) {
  std::string bytes;
  int high = -1;
  for (const char* p = hex; *p; ++p) {
    int nibble;
    if (*p >= '0' && *p <= '9')
      nibble = *p - '0';
    else if (*p >= 'A' && *p <= 'F')
      nibble = *p - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = nibble;
    } else {
      bytes += static_cast<char>(high << 4 | nibble);
      high = -1;
    }
  }
  return bytes;
}

inline std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

// A number as four bytes, low byte first, as MSG.DBF and MSG.DBT hold their numbers.
inline std::string Uint32Bytes(std::uint32_t value) {
  std::string bytes;
  for (int index = 0; index < 4; ++index) bytes += static_cast<char>((value >> (8 * index)) & 0xFF);
  return bytes;
}

// The 258-byte header of a MSG.DBF counting `count` records, written out from the layout, for
// archives that tests make by hand rather than with the writer: version 0x83, the date 5 March
// 2024, the count, header length 258 and record length 209, twenty zeros, the seven descriptors
// (AREA C30, FROM C35, FROMAD C15, DATE D8, TO C35, SUBJECT C75, TEXT M10), 0D 00.
inline std::string TableHeaderBytes(std::uint32_t count) {
  std::string header = Bytes("83 7C 03 05") + Uint32Bytes(count) + Bytes("02 01 D1 00") + Zeros(20);
  const struct {
    const char* name;
    char type;
    int length;
  } fields[] = {{"AREA", 'C', 30}, {"FROM", 'C', 35},    {"FROMAD", 'C', 15}, {"DATE", 'D', 8},
                {"TO", 'C', 35},   {"SUBJECT", 'C', 75}, {"TEXT", 'M', 10}};
  for (const auto& field : fields) {
    std::string descriptor(field.name);
    descriptor.resize(11, '\0');
    header += descriptor + field.type + Zeros(4) + static_cast<char>(field.length) + Zeros(15);
  }
  return header + Bytes("0D 00");
}

// A MSG.DBT made by hand: its header block naming `nextFree`, then each memo's bytes from the block
// given, zeros between.
inline std::string MemoFileBytes(std::uint32_t nextFree,
                                 const std::vector<std::pair<std::uint32_t, std::string>>& memos) {
  std::string file = Uint32Bytes(nextFree) + Zeros(508);
  for (const auto& memo : memos) {
    file.resize(512 * static_cast<std::size_t>(memo.first), '\0');
    file += memo.second;
  }
  return file;
}

}  // namespace msgdb

#endif  // TESTING_TEST_BYTES_H_
