#include "capture/message_capture.h"

#include <string_view>

#include "capture/editor_screen.h"
#include "editor_header/header_layout.h"
#include "platform/failure_reason.h"
#include "platform/program_path.h"

namespace capture {
namespace {

// The body is read in the pieces an export's body is read in, each a line of the memo.
constexpr long kBodyPieceCharacters = editor_header::kPieceCharacters;

constexpr int kFirstToneHz = 100;
constexpr int kFirstToneMs = 75;
constexpr int kSecondToneHz = 900;
constexpr int kSecondToneMs = 100;

// The directory that holds `path`: up to its last '/', "/" for the root, "." for a bare name.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

MessageCapture::MessageCapture(platform::FileSystem& files, platform::Clock& clock,
                               const terminal::TextScreen& editorScreen, terminal::Speaker& tones,
                               const settings::Settings& programSettings)
    : messageTable(files, clock, msgdb::WriterThread::kOwn),
      fileSystem(files),
      screen(editorScreen),
      speaker(tones),
      settings(programSettings) {}

OpenFilesResult MessageCapture::OpenFiles(const std::string& bodyName, const std::string& programPath) {
  fileFailure.reset();
  // A reason left by an earlier failure, such as a SNAPMSG.INI that is not there, must not pass for
  // one of these files: a table refused for its contents notes none.
  platform::NoteFailureReason("");
  std::unique_ptr<platform::File> body = fileSystem.Open(bodyName, platform::OpenMode::kRead);
  if (!body) {
    if (!platform::LastFailureReason().empty()) fileFailure = FileFailure{bodyName, platform::LastFailureReason()};
    return OpenFilesResult::kBodyNotOpened;
  }
  // The body is stored as it was read, in CP437 when the editor wrote it in UTF-8: CRs are dropped,
  // and only the line ends and 0x1A mean something in it.
  bodyStream = std::make_unique<platform::Cp437TextReader>(std::move(body), kBodyPieceCharacters, nullptr);
  messageTable.path = platform::SiblingPath(programPath, "MSG.DBF");
  const msgdb::ArchiveResult opened = messageTable.Open().result;
  if (opened.IsOk()) return OpenFilesResult::kOpened;
  if (opened.status != msgdb::ArchiveStatus::kForeign) fileFailure = ArchiveFailure(opened.file);
  return opened.file == msgdb::ArchiveFile::kMemo ? OpenFilesResult::kMemoNotOpened : OpenFilesResult::kTableNotOpened;
}

std::optional<FileFailure> MessageCapture::ArchiveFailure(msgdb::ArchiveFile file) const {
  const std::string& reason = platform::LastFailureReason();
  // No reason: the system reported no failure, and it was what the file holds that was refused.
  if (reason.empty()) return std::nullopt;
  const std::string path = messageTable.PathOf(file);
  // A file that is not there could not be made: its directory is missing, or refused a new file.
  if (fileSystem.Kind(path) == platform::PathKind::kMissing) return FileFailure{DirectoryOf(path), reason};
  return FileFailure{path, reason};
}

CloseFilesResult MessageCapture::CloseFiles() {
  if (bodyStream) {
    (void)bodyStream->Close();  // read only: closing it cannot lose anything
    bodyStream.reset();
  }
  return messageTable.Close().IsOk() ? CloseFilesResult::kClosed : CloseFilesResult::kTableNotClosed;
}

bool MessageCapture::CopyBody(msgdb::MemoStream& memo) {
  std::string_view line;
  bool endsLine = false;
  while (bodyStream->NextPiece(line, endsLine)) memo.WriteLine(line);  // zero bytes included
  return !bodyStream->ReadFailed();
}

CaptureOutcome MessageCapture::Capture(const std::string& bodyName, const std::string& programPath) {
  fileFailure.reset();
  const EditorScreen editor(screen);
  if (!editor.IsEditorShown()) return CaptureOutcome::kEditorNotShown;

  switch (OpenFiles(bodyName, programPath)) {
    case OpenFilesResult::kOpened:
      break;
    case OpenFilesResult::kBodyNotOpened:
      return CaptureOutcome::kBodyNotOpened;
    case OpenFilesResult::kTableNotOpened:
      (void)CloseFiles();  // only the body file is open, and it was only read
      return CaptureOutcome::kTableNotOpened;
    case OpenFilesResult::kMemoNotOpened:
      (void)CloseFiles();  // as for the table
      return CaptureOutcome::kMemoNotOpened;
  }

  if (editor.ReadHeader(record, settings) == ReadHeaderResult::kDateUnreadable) {
    (void)CloseFiles();  // nothing was appended; the table only gets its update date
    return CaptureOutcome::kDateUnreadable;
  }

  std::unique_ptr<msgdb::MemoStream> memo;
  std::uint32_t blockNumber = 0;
  if (messageTable.BeginMemo(memo, blockNumber) != msgdb::BeginMemoResult::kOk) {
    (void)CloseFiles();  // as for the date
    return CaptureOutcome::kMemoNotOpened;
  }
  SetMemoBlock(blockNumber);

  const bool bodyRead = CopyBody(*memo);
  // A memo that is not whole on disk gets no record pointing to it.
  bool stored = messageTable.EndMemo(std::move(memo)).IsOk() && bodyRead;
  if (stored) stored = messageTable.Append(record).IsOk();
  if (CloseFiles() != CloseFilesResult::kClosed) stored = false;
  if (!stored) return CaptureOutcome::kNotStored;

  if (settings.soundOk) {
    speaker.Tone(kFirstToneHz, kFirstToneMs);
    speaker.Tone(kSecondToneHz, kSecondToneMs);
    speaker.Silence();
  }
  return CaptureOutcome::kStored;
}

}  // namespace capture
