#ifndef TESTING_TEST_BYTES_H_
#define TESTING_TEST_BYTES_H_

#include <string>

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

}  // namespace msgdb

#endif  // TESTING_TEST_BYTES_H_
