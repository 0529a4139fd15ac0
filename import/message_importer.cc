#include "import/message_importer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor_header/top_line.h"
#include "import/import_texts.h"
#include "platform/failure_reason.h"
#include "platform/program_path.h"
#include "text/console_text.h"

namespace import {
namespace {

// A field without its trailing blanks; a field of blanks keeps one. Looked at eight bytes at a
// time from its end, since most fields end in a long run of blanks.
std::string_view Trimmed(std::string_view field) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the last byte in memory is the word's highest");
  constexpr std::uint64_t kBlanks = 0x2020202020202020u;
  std::size_t size = field.size();
#if defined(__SSE2__)
  for (; size >= 16; size -= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field.data() + size - 16));
    const unsigned other =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')))) & 0xFFFFu;
    if (other != 0) return field.substr(0, size - 16 + static_cast<std::size_t>(31 - __builtin_clz(other)) + 1);
  }
#endif
  for (; size >= 8; size -= 8) {
    std::uint64_t word;
    std::memcpy(&word, field.data() + size - 8, sizeof word);
    const std::uint64_t other = word ^ kBlanks;  // nonzero in the bytes that are no blank
    if (other != 0) return field.substr(0, size - 8 + static_cast<std::size_t>(63 - __builtin_clzll(other)) / 8 + 1);
  }
  while (size > 0 && field[size - 1] == ' ') --size;
  return field.substr(0, std::max<std::size_t>(size, 1));
}

// The program's text of `format` from `from` up to its next "%s" or its end, in the character set.
std::string FormatPart(const text::OutputCharset& charset, std::string_view format, std::size_t& from) {
  const std::size_t mark = std::min(format.find("%s", from), format.size());
  std::string part = text::ConsoleBytes(charset, format.substr(from, mark - from));
  from = std::min(mark + 2, format.size());
  return part;
}

// The directory that holds `path`: "." for a bare name, "/" for a file at the root.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FailureReason NotedFailureReason() {
  const std::string& noted = platform::LastFailureReason();
  if (noted.empty()) return {import_texts::kNoReason, false};
  return {noted};
}

void ForgetFailureReason() { platform::NoteFailureReason({}); }

MessageImporter::MessageImporter(platform::FileSystem& files, platform::Clock& clock, platform::Console& output)
    : fileSystem(files),
      console(output),
      messageTable(files, clock, msgdb::WriterThread::kOwn),
      messageForms(output.Charset()) {
  constexpr std::string_view kProgress = import_texts::kProgress;
  std::size_t from = 0;
  progressThroughTable = messageForms.FitRoom();
  for (ProgressPart& part : progressParts) {
    const std::string bytes = FormatPart(output.Charset(), kProgress, from);
    progressThroughTable = progressThroughTable && bytes.size() <= sizeof part.bytes;
    part.size = std::min(bytes.size(), sizeof part.bytes);
    std::memcpy(part.bytes, bytes.data(), part.size);
  }
  assert(from == kProgress.size() && "two pieces: the area and the subject");
}

OpenResult MessageImporter::Open(const std::string& exportName, const std::string& programPath) {
  assert(!exportIsOpen && "the export before is ended first");
  ForgetFailureReason();
  auto file = fileSystem.Open(exportName, platform::OpenMode::kRead);
  if (!file) return {OpenStatus::kExportNotOpened, exportName, NotedFailureReason()};
  parser.reset();
  // A top line of any form tells the export's character set.
  exportStream.emplace(std::move(file), ExportParser::kChunkCharacters, &editor_header::IsTopLine);
  exportIsOpen = true;
  parser.emplace(*exportStream, settings);
  somethingLeftOut = false;
  unreadDates = 0;
  Say(console, import_texts::kReading, {text::FileName(exportName)});
  if (!tableIsOpen) {
    const OpenResult opened = OpenTable(programPath);
    if (opened.status != OpenStatus::kOpened) {
      parser.reset();
      EndExport();
      return opened;
    }
  }
  ForgetFailureReason();  // what reading the settings noted: a read error of the export notes its own
  return {};
}

OpenResult MessageImporter::OpenTable(const std::string& programPath) {
  messageTable.path = platform::SiblingPath(programPath, "MSG.DBF");
  const bool tableWasMissing = fileSystem.Kind(messageTable.path) == platform::PathKind::kMissing;
  ForgetFailureReason();
  const msgdb::TableOpened opened = messageTable.Open();
  const FailureReason reason = NotedFailureReason();
  // A directory that refuses a new file: no permission to write in it, or a file system mounted read
  // only.
  const bool refusedNewFile = platform::LastFailureKind() == platform::FailureKind::kNotPermitted;
  const bool reasonNoted = reason.isSystemText;
  // What was made is told whatever the outcome; the table's line follows it in every case.
  for (const bool made : {opened.created, opened.completed}) {
    if (made) platform::Print(console, import_texts::kCreating, {text::FileName(messageTable.path)});
  }
  platform::Print(console, import_texts::kWriting, {text::FileName(messageTable.path)});
  if (!opened.result.IsOk()) {
    OpenResult failed{OpenStatus::kTableNotOpened, messageTable.PathOf(opened.result.file), reason};
    if (opened.result.status == msgdb::ArchiveStatus::kForeign) {
      const bool isMemo = opened.result.file == msgdb::ArchiveFile::kMemo;
      failed.reason = {isMemo ? import_texts::kForeignMemo : import_texts::kForeignTable, false};
    } else if (opened.result.status == msgdb::ArchiveStatus::kCannotOpen) {
      // A file that could not be made names its directory, when that is missing or refuses new
      // files: a missing SNAPMSG_DIR, or a directory the user may not write to.
      const std::string directory = DirectoryOf(failed.path);
      const bool isMissing = fileSystem.Kind(failed.path) == platform::PathKind::kMissing;
      if (fileSystem.Kind(directory) != platform::PathKind::kDirectory ||
          (tableWasMissing && isMissing && refusedNewFile)) {
        failed.path = directory;
      } else if (isMissing && !reasonNoted) {
        // Found missing, not made: the memo file of a table that has records.
        failed.reason = {import_texts::kMissingMemo, false};
      }
    }
    return failed;
  }
  tableIsOpen = true;
  recordsAppended = 0;
  settingsPath = programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: what the file lacks keeps its default
  return {};
}

void MessageImporter::EndExport() {
  if (!exportIsOpen) return;
  (void)exportStream->Close();  // read only: nothing of the export can be lost
  exportIsOpen = false;
}

msgdb::ArchiveResult MessageImporter::Close() {
  assert(tableIsOpen && "an Open that opened the table comes first");
  EndExport();
  const msgdb::ArchiveResult closed = messageTable.Close();
  tableIsOpen = false;
  SayWrittenLines();
  DropUnwrittenLines();
  return closed;
}

void MessageImporter::Say(platform::Console& target, std::string_view format,
                          std::initializer_list<text::ConsolePiece> pieces) {
  Queue(target, tableIsOpen ? recordsAppended : 0, /*isRunLine=*/true, format, pieces);
}

void MessageImporter::SayForMessage(std::uint32_t recordsBefore, std::string_view format,
                                    std::initializer_list<text::ConsolePiece> pieces) {
  Queue(console, recordsBefore, /*isRunLine=*/false, format, pieces);
}

void MessageImporter::Queue(platform::Console& target, std::uint32_t recordsBefore, bool isRunLine,
                            std::string_view format, std::initializer_list<text::ConsolePiece> pieces) {
  lineBytes.clear();
  text::AppendConsoleBytes(lineBytes, target.Charset(), format, pieces);
  char* out = WaitingRoom(lineBytes.size());
  std::memcpy(out, lineBytes.data(), lineBytes.size());
  AddWaitingLine(target, recordsBefore, isRunLine, out + lineBytes.size());
}

char* MessageImporter::WaitingRoom(std::size_t bytes) {
  if (waitingRoom - waitingBytes < bytes) {
    const std::size_t room = std::max(2 * waitingRoom, waitingBytes + bytes + 4096);
    std::unique_ptr<char[]> grown(new char[room]);
    if (waitingBytes > 0) std::memcpy(grown.get(), waitingText.get(), waitingBytes);
    waitingText = std::move(grown);
    waitingRoom = room;
  }
  return waitingText.get() + waitingBytes;
}

void MessageImporter::AddWaitingLine(platform::Console& target, std::uint32_t recordsBefore, bool isRunLine,
                                     const char* end) {
  waitingBytes = static_cast<std::size_t>(end - waitingText.get());
  waitingLines.push_back({recordsBefore, waitingBytes, &target, isRunLine});
  SayWrittenLines();
}

void MessageImporter::SayWrittenLines() {
  const std::uint32_t written = messageTable.RecordsWritten();
  std::size_t due = firstWaitingLine;
  while (due < waitingLines.size() && waitingLines[due].recordsBefore <= written) ++due;
  if (due > firstWaitingLine) WriteWaitingLines(due - firstWaitingLine, /*runLinesOnly=*/false);
}

void MessageImporter::DropUnwrittenLines() {
  WriteWaitingLines(waitingLines.size() - firstWaitingLine, /*runLinesOnly=*/true);
}

void MessageImporter::WriteWaitingLines(std::size_t count, bool runLinesOnly) {
  // Lines that follow each other on the same console go out in one write.
  platform::Console* target = nullptr;
  std::size_t from = 0, to = 0, start = waitingStart;
  auto flush = [&] {
    if (target != nullptr && to > from) target->Write(std::string_view(waitingText.get() + from, to - from));
  };
  const std::size_t last = firstWaitingLine + count;
  for (std::size_t index = firstWaitingLine; index < last; ++index) {
    const WaitingLine& line = waitingLines[index];
    if (!runLinesOnly || line.isRunLine) {
      if (line.target != target || start != to) {
        flush();
        target = line.target;
        from = start;
      }
      to = line.end;
    }
    start = line.end;
  }
  flush();
  firstWaitingLine = last;
  waitingStart = start;
  if (firstWaitingLine == waitingLines.size()) {
    waitingLines.clear();
    firstWaitingLine = waitingStart = waitingBytes = 0;
  } else if (2 * firstWaitingLine > waitingLines.size()) {
    // Once most of the lines are out, the rest moves to the front: each line moves about once.
    std::memmove(waitingText.get(), waitingText.get() + waitingStart, waitingBytes - waitingStart);
    waitingLines.erase(waitingLines.begin(), waitingLines.begin() + static_cast<std::ptrdiff_t>(firstWaitingLine));
    for (WaitingLine& line : waitingLines) line.end -= waitingStart;
    waitingBytes -= waitingStart;
    firstWaitingLine = waitingStart = 0;
  }
}

void MessageImporter::ForgetProgressLine() {
  assert(waitingLines.size() > firstWaitingLine && waitingLines.back().recordsBefore > recordsAppended &&
         "the message's own line");
  waitingLines.pop_back();
  waitingBytes = waitingLines.size() > firstWaitingLine ? waitingLines.back().end : waitingStart;
}

void MessageImporter::ShowProgress(bool memoBegun) {
  // The line of a message whose memo is begun waits for its record; that of one rejected now does not.
  const std::uint32_t recordsBefore = memoBegun ? recordsAppended + 1 : recordsAppended;
  const std::string_view area = Trimmed(record.Text(msgdb::kAreaField));
  const std::string_view subject = Trimmed(record.Text(msgdb::kSubjectField));
  if (!progressThroughTable) {
    SayForMessage(recordsBefore, import_texts::kProgress, {text::MessageText(area), text::MessageText(subject)});
    return;
  }
  using Forms = text::MessageTextForms;
  // Both texts are converted reading past them: the area inside the record, the subject, which ends
  // closer to the record's end, from a copy of its field with room behind it.
  static_assert(msgdb::kAreaField.offset + msgdb::kAreaField.width + Forms::kReadPast <= msgdb::kMessageRecordBytes,
                "the record goes on past the area");
  char subjectRoom[msgdb::kSubjectField.width + Forms::kReadPast];
  std::memcpy(subjectRoom, record.bytes.data() + msgdb::kSubjectField.offset, msgdb::kSubjectField.width);
  std::memset(subjectRoom + msgdb::kSubjectField.width, 0, Forms::kReadPast);
  const std::string_view subjectText(subjectRoom, subject.size());
  constexpr std::size_t kPartRoom = sizeof progressParts[0].bytes;
  // Each part is copied whole, and each text converted in its own room.
  char* out = WaitingRoom(3 * kPartRoom + Forms::RoomFor(area.size()) + Forms::RoomFor(subject.size()));
  const auto put = [&out](const ProgressPart& part) {
    std::memcpy(out, part.bytes, kPartRoom);
    out += part.size;
  };
  put(progressParts[0]);
  out = messageForms.ConvertReadingPast(area, out);
  put(progressParts[1]);
  out = messageForms.ConvertReadingPast(subjectText, out);
  put(progressParts[2]);
  AddWaitingLine(console, recordsBefore, /*isRunLine=*/false, out);
}

void MessageImporter::ShowError(Rejection rejection) {
  const std::string_view areaField = record.Text(msgdb::kAreaField);
  const std::string_view area = areaField.substr(0, areaField.find(' '));
  const char* field = nullptr;
  switch (rejection) {
    case Rejection::kBadArea:
      SayForMessage(recordsAppended, import_texts::kBadArea);
      return;
    case Rejection::kMemoNotBegun:
      SayForMessage(recordsAppended, import_texts::kMemoNotBegun);
      return;
    case Rejection::kBadFrom:
      field = "FROM";
      break;
    case Rejection::kBadDate:
      field = "FECHA";
      break;
    case Rejection::kBadTo:
      field = "TO";
      break;
    case Rejection::kBadSubject:
      field = "SUBJECT";
      break;
  }
  SayForMessage(recordsAppended, import_texts::kBadHeaderLine, {text::ProgramText(field), text::MessageText(area)});
}

ReadEnd MessageImporter::WriteFailed() {
  somethingLeftOut = true;
  SayWrittenLines();
  DropUnwrittenLines();  // the messages they speak for are lost
  return ReadEnd::kWriteFailed;
}

ReadEnd MessageImporter::ReadFailed() {
  somethingLeftOut = true;
  readFailure = NotedFailureReason();
  return ReadEnd::kReadFailed;
}

bool MessageImporter::BeginMemo() {
  std::uint32_t blockNumber = 0;
  const bool begun = messageTable.BeginMemo(blockNumber) == msgdb::BeginMemoResult::kOk;
  if (begun) record.SetMemoBlock(blockNumber);
  ShowProgress(begun);
  return begun;
}

void MessageImporter::Reject(Rejection rejection) {
  somethingLeftOut = true;
  ++rejected;
  if (rejection == Rejection::kBadDate) ++unreadDates;
  ShowError(rejection);
}

std::optional<ReadEnd> MessageImporter::StoreMessage() {
  if (!BeginMemo()) {
    Reject(Rejection::kMemoNotBegun);
    return std::nullopt;
  }
  msgdb::MemoStream& memo = messageTable.Memo();
  // The memo holds each line as read, zero bytes included, ended by CR LF.
  std::string_view text;
  for (ExportParser::BodyText part; (part = parser->NextBodyText(text)) != ExportParser::BodyText::kEnd;) {
    if (part == ExportParser::BodyText::kLines) {
      memo.WriteLines(text);
    } else {
      memo.WriteLine(text);
    }
  }
  if (!messageTable.EndMemo().IsOk()) return WriteFailed();
  if (parser->ReadFailed()) {
    // What was read of a message before a read error may be cut anywhere: the memo begun stays
    // unused space in MSG.DBT, and the record the progress line waits for is never written.
    ForgetProgressLine();
    return ReadFailed();
  }
  if (!messageTable.Append(record).IsOk()) return WriteFailed();
  ++recordsAppended;
  SayWrittenLines();
  return std::nullopt;
}

std::optional<ReadEnd> MessageImporter::ReadMessage() {
  assert(exportIsOpen && tableIsOpen && "an Open that opened the export comes first");
  const std::optional<HeaderResult> header = parser->NextMessage(record);
  if (!header) return parser->ReadFailed() ? ReadFailed() : ReadEnd::kEndOfExport;
  switch (*header) {
    case HeaderResult::kRead:
      return StoreMessage();
    case HeaderResult::kBadFrom:
      Reject(Rejection::kBadFrom);
      break;
    case HeaderResult::kBadDate:
      Reject(Rejection::kBadDate);
      break;
    case HeaderResult::kBadTo:
      Reject(Rejection::kBadTo);
      break;
    case HeaderResult::kBadSubject:
      Reject(Rejection::kBadSubject);
      break;
  }
  return std::nullopt;
}

}  // namespace import
