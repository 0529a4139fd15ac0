#ifndef TEXT_SMALL_COPY_H_
#define TEXT_SMALL_COPY_H_

#include <cstddef>
#include <cstring>

namespace text {

// Copies `count` bytes from `from` to `to`, two ranges apart, in moves of a fixed size, the last of
// them overlapping the one before: for the few bytes of a field or a window, whose count is known
// only as they are read, with no call and nothing written past the count.
__attribute__((always_inline)) inline void CopySmall(char* to, const char* from, std::size_t count) {
  if (count >= 16) {
    for (std::size_t at = 0; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

}  // namespace text

#endif  // TEXT_SMALL_COPY_H_
