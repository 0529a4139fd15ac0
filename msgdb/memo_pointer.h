#ifndef MSGDB_MEMO_POINTER_H_
#define MSGDB_MEMO_POINTER_H_

#include <cstdint>
#include <string_view>

namespace msgdb {

// What a record's TEXT field holds.
enum class MemoPointer { kBlank, kBlock, kInvalid };

// The block number in a TEXT field: decimal digits with blanks around them, or all blanks for a
// record without a memo. Anything else, or a number past 32 bits, is kInvalid.
MemoPointer ParseMemoPointer(std::string_view text, std::uint32_t& block);

}  // namespace msgdb

#endif  // MSGDB_MEMO_POINTER_H_
