#ifndef PLATFORM_POSIX_WHOLE_FILE_READER_H_
#define PLATFORM_POSIX_WHOLE_FILE_READER_H_

#include "platform/whole_file_reader.h"

namespace platform {

// Files and devices of the real system, read with open and read; a terminal device opened this way
// never becomes the program's controlling terminal.
class PosixWholeFileReader : public WholeFileReader {
 public:
  WholeFileRead ReadWholeFile(const std::string& path, long limitBytes, std::string& bytes) override;
};

}  // namespace platform

#endif  // PLATFORM_POSIX_WHOLE_FILE_READER_H_
