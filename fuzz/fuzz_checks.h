#ifndef FUZZ_FUZZ_CHECKS_H_
#define FUZZ_FUZZ_CHECKS_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_checks {

// Stops the fuzzer with the invariant's name when it does not hold.
inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

// A little-endian number of the file's bytes, read here on its own rather than by the code under test.
inline std::uint32_t Uint32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int index = 3; index >= 0; --index)
    value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(index)]);
  return value;
}

}  // namespace fuzz_checks

#endif  // FUZZ_FUZZ_CHECKS_H_
