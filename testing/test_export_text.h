#ifndef TESTING_TEST_EXPORT_TEXT_H_
#define TESTING_TEST_EXPORT_TEXT_H_

#include <string>
#include <string_view>

#include "text/cp437.h"

namespace import {

// An export in CP437 as the editor writes it in UTF-8: every byte from 0x80 on as the character it
// shows; the bytes below stay as they are, line ends and 0x1A with them.
inline std::string Utf8Twin(std::string_view cp437) {
  std::string utf8;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += text::Cp437ToUtf8(byte);
    }
  }
  return utf8;
}

}  // namespace import

#endif  // TESTING_TEST_EXPORT_TEXT_H_
