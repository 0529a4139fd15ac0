/*
 * Expands newlines to CR LF and hands the file each text in a single write. A failure stays
 * latched in writeFailed, which Write, StartLine and Finish all consult, so a caller may ignore
 * the earlier results and look at that of Finish alone.
 */
#include "settings/profile_text_writer.h"

#include <string>

namespace settings {

ProfileTextWriter::ProfileTextWriter(std::unique_ptr<platform::File> openFile) : file(std::move(openFile)) {}

bool ProfileTextWriter::Write(std::string_view text) {
  if (writeFailed || !file) {
    writeFailed = true;
    return false;
  }
  if (text.empty()) return true;
  std::string bytes;
  // Room for one line end per eight characters; denser newlines just make the string grow.
  bytes.reserve(text.size() + text.size() / 8 + 2);
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  const long count = static_cast<long>(bytes.size());
  if (file->Write(bytes.data(), count) != count) {
    writeFailed = true;
    return false;
  }
  isAtLineStart = text.back() == '\n';
  return true;
}

bool ProfileTextWriter::StartLine() {
  if (isAtLineStart) return !writeFailed;
  return Write("\n");
}

bool ProfileTextWriter::Finish() {
  if (!file) return false;
  // The copy must be on the disk before it is renamed over the old file's name.
  const bool isSynced = !writeFailed && file->Sync();
  const bool isClosed = file->Close();
  file.reset();
  writeFailed = writeFailed || !isSynced || !isClosed;
  return !writeFailed;
}

}  // namespace settings
