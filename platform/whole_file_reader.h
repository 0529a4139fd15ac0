#ifndef PLATFORM_WHOLE_FILE_READER_H_
#define PLATFORM_WHOLE_FILE_READER_H_

#include <cstdint>
#include <string>

namespace platform {

// Outcome of WholeFileReader::ReadWholeFile.
enum class [[nodiscard]] WholeFileRead : std::int8_t{
    kRead = 0,       // every byte is in `bytes`
    kNotOpened = 1,  // missing, or not open to this user
    kFailed = 2,     // opened, but reading failed part-way
    kTooLarge = 3,   // it holds more than the limit
};

// Reads files and devices (a screen snapshot, /dev/vcsa1) whole, in one go.
struct WholeFileReader {
  virtual ~WholeFileReader() = default;
  // Reads `path` from its start to its end, at most `limitBytes`, into `bytes`, which is left alone
  // unless the result is kRead.
  virtual WholeFileRead ReadWholeFile(const std::string& path, long limitBytes, std::string& bytes) = 0;
};

}  // namespace platform

#endif  // PLATFORM_WHOLE_FILE_READER_H_
