#ifndef TERMINAL_WHOLE_FILE_H_
#define TERMINAL_WHOLE_FILE_H_

#include <string>

namespace terminal {

// Reads a file or a device such as /dev/vcsa1 from its start to its end, at most `limitBytes`.
// False when it cannot be opened or read, or holds more than the limit.
bool ReadWholeFile(const std::string& path, long limitBytes, std::string& bytes);

}  // namespace terminal

#endif  // TERMINAL_WHOLE_FILE_H_
