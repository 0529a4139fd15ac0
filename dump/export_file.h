#ifndef DUMP_EXPORT_FILE_H_
#define DUMP_EXPORT_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace dump {

// Outcome of making the export file.
enum class [[nodiscard]] ExportFileResult : std::uint8_t{
    kOk = 0,
    kExists = 1,  // the name was taken, and what it names is left alone
    kFailed = 2,  // it could not be written; nothing is left under the name
};

// The export that -o writes: streamed into a new file beside the one named, and given that name
// only once it is complete and durable, so that the name never shows a part of an export, and
// memory stays the same whatever its size. An existing file is never replaced. The file system
// must outlive it; destroying an export that was not finished removes what was written.
class ExportFile {
 public:
  explicit ExportFile(platform::FileSystem& files) : fileSystem(files) {}
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  ~ExportFile() { Abandon(); }

  ExportFileResult Begin(const std::string& path);
  // Adds bytes; a failure to write them is told by Finish.
  void Write(std::string_view bytes);
  // Ends the text with a Ctrl-Z, makes the file durable and gives it its name.
  ExportFileResult Finish();
  // Removes what was written; the name stays as it was.
  void Abandon();

 private:
  void WritePending();

  platform::FileSystem& fileSystem;
  std::unique_ptr<platform::File> file;
  std::string finalPath;
  std::string partPath;
  std::string pending;
  bool writeFailed = false;
};

}  // namespace dump

#endif  // DUMP_EXPORT_FILE_H_
