#ifndef TESTING_MEMORY_WHOLE_FILE_READER_H_
#define TESTING_MEMORY_WHOLE_FILE_READER_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/whole_file_reader.h"

namespace platform {

// Files and devices held in memory, which the test puts there or tells to fail; it notes every path
// it was asked to read. A path it does not hold cannot be opened.
class MemoryWholeFileReader : public WholeFileReader {
 public:
  WholeFileRead ReadWholeFile(const std::string& path, long limitBytes, std::string& bytes) override {
    reads.push_back(path);
    if (failing.count(path) != 0) return WholeFileRead::kFailed;
    const auto file = files.find(path);
    if (file == files.end()) return WholeFileRead::kNotOpened;
    if (static_cast<long>(file->second.size()) > limitBytes) return WholeFileRead::kTooLarge;
    bytes = file->second;
    return WholeFileRead::kRead;
  }

  void Put(const std::string& path, const std::string& contents) { files[path] = contents; }
  // The path opens, but reading it fails part-way.
  void FailReading(const std::string& path) { failing.insert(path); }
  // Every path read so far, in order.
  const std::vector<std::string>& Reads() const { return reads; }

 private:
  std::map<std::string, std::string> files;
  std::set<std::string> failing;
  std::vector<std::string> reads;
};

}  // namespace platform

#endif  // TESTING_MEMORY_WHOLE_FILE_READER_H_
