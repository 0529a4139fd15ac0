#ifndef TESTING_MEMORY_DIRECTORY_MAKER_H_
#define TESTING_MEMORY_DIRECTORY_MAKER_H_

#include <set>
#include <string>

#include "platform/directory_maker.h"
#include "platform/failure_reason.h"

namespace platform {

// Directories held in memory, for tests: shows which were asked for, and can be told to fail one.
class MemoryDirectoryMaker : public DirectoryMaker {
 public:
  bool MakeDirectories(const std::string& path) override {
    if (path.empty() || failing.count(path) != 0) {
      if (path.empty()) {
        NoteFailureReason("No such file or directory", FailureKind::kMissing);
      } else {
        NoteFailureReason("Permission denied", FailureKind::kNotPermitted);
      }
      return false;
    }
    made.insert(path);
    return true;
  }

  // MakeDirectories(path) fails, as for a path under a file or in a directory nobody may write.
  void FailFor(const std::string& path) { failing.insert(path); }
  bool WasMade(const std::string& path) const { return made.count(path) != 0; }
  bool NoneMade() const { return made.empty(); }

 private:
  std::set<std::string> made;
  std::set<std::string> failing;
};

}  // namespace platform

#endif  // TESTING_MEMORY_DIRECTORY_MAKER_H_
