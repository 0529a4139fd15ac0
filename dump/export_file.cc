#include "dump/export_file.h"

namespace dump {
namespace {

constexpr std::size_t kWriteBytes = 1024 * 1024;
constexpr char kEndOfText = '\x1A';
// Names tried for the file being written, beside the one it is to have: a run that was killed
// leaves its own behind.
constexpr int kPartNames = 100;

}  // namespace

ExportFileResult ExportFile::Begin(const std::string& path) {
  Abandon();
  if (fileSystem.Kind(path) != platform::PathKind::kMissing) return ExportFileResult::kExists;
  finalPath = path;
  writeFailed = false;
  for (int attempt = 0; attempt < kPartNames; ++attempt) {
    const std::string name = path + (attempt == 0 ? std::string() : "." + std::to_string(attempt)) + ".part";
    if (fileSystem.Kind(name) != platform::PathKind::kMissing) continue;
    file = fileSystem.Open(name, platform::OpenMode::kCreateNew);
    if (!file) return ExportFileResult::kFailed;
    partPath = name;
    return ExportFileResult::kOk;
  }
  return ExportFileResult::kFailed;
}

void ExportFile::Write(std::string_view bytes) {
  pending.append(bytes);
  if (pending.size() >= kWriteBytes) WritePending();
}

void ExportFile::WritePending() {
  if (!writeFailed && !pending.empty()) {
    const auto count = static_cast<long>(pending.size());
    writeFailed = !file || file->Write(pending.data(), count) != count;
  }
  pending.clear();
}

ExportFileResult ExportFile::Finish() {
  if (!file) return ExportFileResult::kFailed;
  pending += kEndOfText;
  WritePending();
  const bool durable = !writeFailed && file->Sync();
  const bool closed = file->Close();
  file.reset();
  if (!durable || !closed) {
    Abandon();
    return ExportFileResult::kFailed;
  }
  // Never over a file that appeared meanwhile.
  if (!fileSystem.Rename(partPath, finalPath)) {
    const bool taken = fileSystem.Kind(finalPath) != platform::PathKind::kMissing;
    (void)fileSystem.Remove(partPath);  // what is left of it belongs to nobody
    partPath.clear();
    return taken ? ExportFileResult::kExists : ExportFileResult::kFailed;
  }
  partPath.clear();
  return ExportFileResult::kOk;
}

void ExportFile::Abandon() {
  pending.clear();
  if (file) {
    (void)file->Close();  // it is removed anyway
    file.reset();
  }
  if (!partPath.empty()) {
    (void)fileSystem.Remove(partPath);  // a file of ours: nothing else can have it
    partPath.clear();
  }
}

}  // namespace dump
