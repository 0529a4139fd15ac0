/*
 * Reads the block number out of a TEXT field, trimming the blanks and adding up its digits.
 */
#include "msgdb/memo_pointer.h"

namespace msgdb {

MemoPointer ParseMemoPointer(std::string_view text, std::uint32_t& block) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return MemoPointer::kBlank;
  const std::string_view digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return MemoPointer::kInvalid;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so value * 10 cannot overflow 64 bits however long the text is.
    if (value > 0xFFFFFFFFu) return MemoPointer::kInvalid;
  }
  block = static_cast<std::uint32_t>(value);
  return MemoPointer::kBlock;
}

}  // namespace msgdb
