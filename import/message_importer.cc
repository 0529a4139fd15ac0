#include "import/message_importer.h"

#include <algorithm>
#include <cstring>

#include "import/import_texts.h"
#include "platform/program_path.h"
#include "settings/date_field_parser.h"
#include "settings/date_source.h"
#include "text/console_text.h"

namespace import {
namespace {

constexpr int kSeparatorLength = 81;  // 80 characters and the newline
constexpr int kSeparatorLastLine = 79;
constexpr int kSeparatorBlank = 78;
constexpr int kAreaEnd = 77;
constexpr unsigned char kLightLine = 0xC4;   // ─
constexpr unsigned char kDoubleLine = 0xCD;  // ═
constexpr int kLabelColon = 6;
constexpr int kFieldStart = 8;
constexpr int kFromAddressStart = 44;

bool IsBlankText(const char* text, int length) {
  for (int index = 0; index < length; ++index) {
    const char c = text[index];
    if (c != ' ' && (c < '\t' || c > '\r')) return false;
  }
  return true;
}

}  // namespace

// The line a message expects after the one it expected.
MessageImporter::Expecting MessageImporter::Following(Expecting line) {
  switch (line) {
    case Expecting::kFreeLine:
      return Expecting::kFromLine;
    case Expecting::kFromLine:
      return Expecting::kToLine;
    case Expecting::kToLine:
      return Expecting::kSubjectLine;
    case Expecting::kSubjectLine:
      return Expecting::kBodyStart;
    case Expecting::kBodyStart:
    case Expecting::kBody:
      break;
  }
  return Expecting::kBody;
}

namespace {

// A field without its trailing blanks; a field of blanks keeps one.
std::string_view Trimmed(std::string_view field) {
  const auto last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? field.substr(0, 1) : field.substr(0, last + 1);
}

}  // namespace

MessageImporter::MessageImporter(platform::FileSystem& files, platform::Clock& clock, platform::Console& output)
    : fileSystem(files), console(output), messageTable(files, clock, output) {
  messageTable.verbose = true;
}

OpenResult MessageImporter::Open(const std::string& exportName, const std::string& programPath) {
  if (exportOpen) return OpenResult::kAlreadyOpen;
  auto file = fileSystem.Open(exportName, platform::OpenMode::kRead);
  if (!file) return OpenResult::kExportNotOpened;
  // The bodies are stored as they were read: only CR LF, LF and 0x1A mean something in them.
  exportStream = std::make_unique<ExportReader>(std::move(file));
  exportOpen = true;
  somethingLeftOut = writeFailed = tableClosed = textOutsideMessages = false;
  recordsAppended = messagesFound = unreadDates = 0;
  waitingLines.clear();
  waitingText.clear();
  platform::Print(console, import_texts::kReading, {text::FileName(exportName)});
  messageTable.path = platform::SiblingPath(programPath, "MSG.DBF");
  const msgdb::TableResult opened = messageTable.Open();
  if (!opened.IsOk()) {
    failedFile = opened.failedFile;
    platform::Print(console, import_texts::kCannotOpen, {text::FileName(FailedPath())});
    return OpenResult::kTableNotOpened;
  }
  settingsPath = programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: what the file lacks keeps its default
  return OpenResult::kOpened;
}

CloseResult MessageImporter::Close() {
  if (!exportOpen) return CloseResult::kNotOpen;
  (void)exportStream->Close();  // read only: nothing of the export can be lost
  exportStream.reset();
  exportOpen = false;
  const msgdb::TableResult closed = messageTable.Close();
  tableClosed = closed.IsOk();
  if (!tableClosed) {
    writeFailed = true;
    failedFile = closed.failedFile;
  }
  SayWrittenLines();
  waitingLines.clear();  // what still waits speaks for messages that were not stored
  waitingText.clear();
  return CloseResult::kClosed;
}

void MessageImporter::Say(std::uint32_t recordsBefore, std::string_view format,
                          std::initializer_list<text::ConsolePiece> pieces) {
  text::AppendConsoleBytes(waitingText, console.Charset(), format, pieces);
  waitingLines.push_back({recordsBefore, waitingText.size()});
  SayWrittenLines();
}

void MessageImporter::SayWrittenLines() {
  const std::uint32_t written = messageTable.RecordsWritten();
  std::size_t said = 0;
  while (!waitingLines.empty() && waitingLines.front().recordsBefore <= written) {
    said = waitingLines.front().end;
    waitingLines.pop_front();
  }
  if (said == 0) return;
  console.Write(std::string_view(waitingText).substr(0, said));
  waitingText.erase(0, said);
  for (WaitingLine& line : waitingLines) line.end -= said;
}

bool MessageImporter::IsSeparator(const char* line, int length) {
  if (length != kSeparatorLength) return false;
  const auto first = static_cast<unsigned char>(line[0]);
  if ((first != kLightLine && first != kDoubleLine) || static_cast<unsigned char>(line[kSeparatorLastLine]) != first) {
    return false;
  }
  return line[kSeparatorBlank] == ' ';
}

bool MessageImporter::IsSeparator(std::string_view text, bool endsLine) {
  return endsLine && IsSeparator(text.data(), static_cast<int>(text.size()) + 1);
}

void MessageImporter::Line::Take(std::string_view piece, bool endsLine) {
  std::memcpy(text, piece.data(), piece.size());
  length = static_cast<int>(piece.size());
  if (endsLine) text[length++] = '\n';
  text[length] = '\0';
}

bool MessageImporter::NextLine(std::string_view& text, bool& endsLine) {
  // After a read error the piece may be cut anywhere: it is not taken.
  return exportStream->NextPiece(text, endsLine) && !exportStream->ReadFailed();
}

int MessageImporter::TakeArea(const Line& line) {
  if (!IsSeparator(line.text, line.length)) return 1;
  int start = kAreaEnd + 1;
  while (start > kAreaEnd + 1 - msgdb::kAreaField.width) {
    const char c = line.text[start - 1];
    if (c == ' ' || c == '\0' || c == '\n') break;
    --start;
  }
  record.BlankField(msgdb::kAreaField);
  std::memcpy(record.Field(msgdb::kAreaField), line.text + start, static_cast<std::size_t>(kAreaEnd + 1 - start));
  return 0;
}

void MessageImporter::CopyField(const Line& line, int start, msgdb::RecordField field) {
  record.BlankField(field);
  const int limit = std::min(line.length, start + field.width);
  int end = start;
  for (; end < limit; ++end) {
    const auto c = static_cast<unsigned char>(line.text[end]);
    if (c > ' ') continue;  // the usual case: no character at or below the blank ends a value
    if (c == '\0' || c == '\n') break;
    // Three blanks in a row end a value; the editor pads its header columns with them.
    if (c == ' ' && end + 2 < line.length && line.text[end + 1] == ' ' && line.text[end + 2] == ' ') break;
  }
  if (end > start) std::memcpy(record.Field(field), line.text + start, static_cast<std::size_t>(end - start));
}

int MessageImporter::TakeFrom(const Line& line) {
  if (line.length <= kLabelColon || line.text[kLabelColon] != ':') return 1;
  CopyField(line, kFieldStart, msgdb::kFromField);
  CopyField(line, kFromAddressStart, msgdb::kFromAddressField);
  return 0;
}

int MessageImporter::TakeTo(const Line& line) {
  if (line.length <= kLabelColon || line.text[kLabelColon] != ':') return 1;
  CopyField(line, kFieldStart, msgdb::kToField);
  return 0;
}

int MessageImporter::TakeSubject(const Line& line) {
  if (line.length <= kLabelColon || line.text[kLabelColon] != ':') return 1;
  CopyField(line, kFieldStart, msgdb::kSubjectField);
  return 0;
}

void MessageImporter::ShowProgress(bool memoBegun) {
  // The line of a message whose memo is begun waits for its record; that of one rejected now does not.
  Say(memoBegun ? recordsAppended + 1 : recordsAppended, import_texts::kProgress,
      {text::MessageText(Trimmed(record.Text(msgdb::kAreaField))),
       text::MessageText(Trimmed(record.Text(msgdb::kSubjectField)))});
}

void MessageImporter::ShowError(ReadResult result) {
  const std::string_view areaField = record.Text(msgdb::kAreaField);
  const std::string_view area = areaField.substr(0, areaField.find(' '));
  const char* field = nullptr;
  switch (result) {
    case ReadResult::kBadArea:
      Say(recordsAppended, import_texts::kBadArea);
      return;
    case ReadResult::kMemoNotBegun:
      Say(recordsAppended, import_texts::kMemoNotBegun);
      return;
    case ReadResult::kBadFrom:
      field = "FROM";
      break;
    case ReadResult::kBadDate:
      field = "FECHA";
      break;
    case ReadResult::kBadTo:
      field = "TO";
      break;
    case ReadResult::kBadSubject:
      field = "SUBJECT";
      break;
    default:
      return;
  }
  Say(recordsAppended, import_texts::kBadHeaderLine, {text::ProgramText(field), text::MessageText(area)});
}

ReadResult MessageImporter::WriteFailed(msgdb::ArchiveFile file) {
  writeFailed = true;
  failedFile = file;
  SayWrittenLines();
  waitingLines.clear();  // the messages they speak for are lost
  waitingText.clear();
  platform::Print(console, import_texts::kCannotWrite, {text::FileName(FailedPath())});
  return ReadResult::kWriteFailed;
}

bool MessageImporter::FindSeparator(Line& line) {
  if (hasPendingLine) {
    line = pendingLine;
    hasPendingLine = false;
    return true;
  }
  std::string_view text;
  bool endsLine = false;
  while (NextLine(text, endsLine)) {
    if (IsSeparator(text, endsLine)) {
      line.Take(text, endsLine);
      return true;
    }
    if (!IsBlankText(text.data(), static_cast<int>(text.size()))) somethingLeftOut = textOutsideMessages = true;
  }
  return false;
}

ReadResult MessageImporter::TakeHeaderLine(Expecting expecting, const Line& line) {
  switch (expecting) {
    case Expecting::kFromLine:
      if (TakeFrom(line) != 0) return ReadResult::kBadFrom;
      if (settings::DateFieldParser::Parse(settings::DateSource::FromLine(std::string_view(line.text, line.length)),
                                           settings, record) != settings::DateParseResult::kOk) {
        return ReadResult::kBadDate;
      }
      return ReadResult::kStored;
    case Expecting::kToLine:
      return TakeTo(line) != 0 ? ReadResult::kBadTo : ReadResult::kStored;
    case Expecting::kSubjectLine:
      return TakeSubject(line) != 0 ? ReadResult::kBadSubject : ReadResult::kStored;
    case Expecting::kFreeLine:
    case Expecting::kBodyStart:
    case Expecting::kBody:
      break;
  }
  return ReadResult::kStored;  // a line whose text is not stored
}

ReadResult MessageImporter::BeginMemo(std::unique_ptr<msgdb::MemoStream>& memo) {
  std::uint32_t blockNumber = 0;
  const bool begun = messageTable.BeginMemo(memo, blockNumber) == msgdb::BeginMemoResult::kOk;
  if (begun) record.SetMemoBlock(blockNumber);
  ShowProgress(begun);
  return begun ? ReadResult::kStored : ReadResult::kMemoNotBegun;
}

ReadResult MessageImporter::ReadMessage() {
  if (!exportOpen) return ReadResult::kNotOpen;
  Line line;
  if (!FindSeparator(line)) return exportStream->ReadFailed() ? ReadResult::kReadFailed : ReadResult::kEndOfExport;
  ++messagesFound;

  // Nothing of the previous message may reach this one, its memo block least of all.
  record.Blank();
  ReadResult result = TakeArea(line) == 0 ? ReadResult::kStored : ReadResult::kBadArea;
  Expecting expecting = Expecting::kFreeLine;
  std::unique_ptr<msgdb::MemoStream> memo;
  std::string_view text;
  bool endsLine = false;
  while (result == ReadResult::kStored) {
    if (!NextLine(text, endsLine)) {
      // What was read of a message before a read error may be cut anywhere.
      if (exportStream->ReadFailed()) result = ReadResult::kReadFailed;
      break;
    }
    if (IsSeparator(text, endsLine)) {
      pendingLine.Take(text, endsLine);  // it opens the next message
      hasPendingLine = true;
      break;
    }
    if (expecting == Expecting::kBody) {
      // The memo holds the line as read, zero bytes and lone CRs included, ended by CR LF.
      memo->WriteLine(text);
      continue;
    }
    if (expecting == Expecting::kBodyStart) {
      result = BeginMemo(memo);  // the line's own text is not stored
    } else if (expecting != Expecting::kFreeLine) {
      line.Take(text, endsLine);
      result = TakeHeaderLine(expecting, line);
    }
    expecting = Following(expecting);
  }
  if (result == ReadResult::kStored) {
    // A message cut short keeps the error of the first header line it lacks; one that has its
    // subject is stored with an empty body.
    switch (expecting) {
      case Expecting::kFreeLine:
      case Expecting::kFromLine:
        result = ReadResult::kBadFrom;
        break;
      case Expecting::kToLine:
        result = ReadResult::kBadTo;
        break;
      case Expecting::kSubjectLine:
        result = ReadResult::kBadSubject;
        break;
      case Expecting::kBodyStart:
        result = BeginMemo(memo);
        break;
      case Expecting::kBody:
        break;
    }
  }

  if (memo) {
    const msgdb::TableResult ended = messageTable.EndMemo(std::move(memo));
    if (!ended.IsOk()) return WriteFailed(ended.failedFile);
  }
  if (result == ReadResult::kReadFailed) {
    somethingLeftOut = true;
    return result;  // the memo begun stays unused space in MSG.DBT
  }
  if (result != ReadResult::kStored) {
    somethingLeftOut = true;
    if (result == ReadResult::kBadDate) ++unreadDates;
    ShowError(result);
    return result;
  }
  const msgdb::TableResult appended = messageTable.Append(record);
  if (!appended.IsOk()) return WriteFailed(appended.failedFile);
  ++recordsAppended;
  SayWrittenLines();
  return ReadResult::kStored;
}

}  // namespace import
