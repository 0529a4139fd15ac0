#ifndef SETTINGS_PROFILE_TEXT_WRITER_H_
#define SETTINGS_PROFILE_TEXT_WRITER_H_

#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace settings {

// Writes a profile file as MS-DOS text: every newline goes out as CR LF. Owns its file. Once a write
// moves fewer bytes than asked, it and every later write fail, and Finish reports it.
class ProfileTextWriter {
 public:
  explicit ProfileTextWriter(std::unique_ptr<platform::File> openFile);
  ProfileTextWriter(const ProfileTextWriter&) = delete;
  ProfileTextWriter& operator=(const ProfileTextWriter&) = delete;

  // False when the bytes did not all reach the file, now or before.
  bool Write(std::string_view text);
  // Ends the line written last when it has no line end yet, so that the next write starts a line.
  bool StartLine();
  bool WriteFailed() const { return writeFailed; }
  // Syncs and closes the file; false when a write, the sync or the close failed. The file is
  // closed either way, and nothing can be written afterwards.
  bool Finish();

 private:
  std::unique_ptr<platform::File> file;
  bool writeFailed = false;
  bool isAtLineStart = true;  // nothing written yet, or a newline written last
};

}  // namespace settings

#endif  // SETTINGS_PROFILE_TEXT_WRITER_H_
