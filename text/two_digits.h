#ifndef TEXT_TWO_DIGITS_H_
#define TEXT_TWO_DIGITS_H_

#include <cassert>
#include <cstring>

namespace text {

// The decimal digits of 00 to 99, two by two.
struct DigitPairs {
  char digits[200];
  constexpr DigitPairs() : digits() {
    for (int value = 0; value < 100; ++value) {
      digits[2 * value] = static_cast<char>('0' + value / 10);
      digits[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

// Writes `value`, 0 to 99, as its two digits at `out`, a leading 0 included.
inline void WriteTwoDigits(char* out, unsigned value) {
  assert(value < 100);
  std::memcpy(out, kDigitPairs.digits + 2 * value, 2);
}

}  // namespace text

#endif  // TEXT_TWO_DIGITS_H_
