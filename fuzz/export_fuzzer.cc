// Runs loadmsg over an arbitrary export, twice, on files held in memory, and reads the same bytes
// as snapmsg reads a body file. The second run appends to the table the first one left. Any crash,
// sanitizer finding or broken invariant below is a fault.
//
// Input: the export. When it begins with '[', the text up to the first zero byte is SNAPMSG.INI
// instead, and the export is the rest, so that the date settings vary too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "import/import_run.h"
#include "msgdb/dbf_format.h"
#include "msgdb/message_record.h"
#include "platform/cp437_text_reader.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace {

using fuzz_checks::Check;
using fuzz_checks::Uint32At;

constexpr const char* kProgram = "/archive/loadmsg";
constexpr const char* kSettings = "/archive/SNAPMSG.INI";
constexpr const char* kTable = "/archive/MSG.DBF";
constexpr const char* kMemo = "/archive/MSG.DBT";
constexpr const char* kExport = "/in/export.txt";

// The header length of MSG.DBF: seven descriptors.
constexpr std::size_t kHeaderLength = 258;
constexpr std::size_t kRecordLength = msgdb::kMessageRecordBytes;
constexpr std::size_t kMemoBlock = msgdb::kMemoBlockBytes;

// The table as a closed run leaves it: the records it counts, one end byte behind them, and each
// record's TEXT naming a block of MSG.DBT below the next free block that the memo header holds.
std::uint32_t CheckArchive(const platform::MemoryFileSystem& files) {
  const std::string table = files.Contents(kTable);
  Check(table.size() > kHeaderLength, "MSG.DBF holds its header and end byte");
  const std::uint32_t count = Uint32At(table, msgdb::kRecordCountOffset);
  Check(table.size() == kHeaderLength + count * kRecordLength + 1 && table.back() == '\x1A',
        "MSG.DBF holds the records it counts and an end byte, nothing else");

  const std::string memo = files.Contents(kMemo);
  Check(memo.size() >= kMemoBlock, "MSG.DBT holds its header block");
  const std::uint32_t nextFree = Uint32At(memo, 0);
  Check(nextFree == (memo.size() + kMemoBlock - 1) / kMemoBlock, "MSG.DBT header names the next free block");
  for (std::uint32_t index = 0; index < count; ++index) {
    const std::string text =
        table.substr(kHeaderLength + index * kRecordLength + msgdb::kTextField.offset, msgdb::kTextField.width);
    const std::size_t digits = text.find_first_not_of(' ');
    Check(digits != std::string::npos, "TEXT names a memo block");
    const unsigned long block = std::stoul(text.substr(digits));
    Check(block >= 1 && block < nextFree, "TEXT names a block in MSG.DBT");
    Check(memo.find("\x1A\x1A", block * kMemoBlock) != std::string::npos, "the memo is ended by 1A 1A");
  }
  return count;
}

// What reaches the terminal: no control character but the newline. In the C locale the text goes
// as its CP437 bytes; in a UTF-8 locale as well-formed UTF-8, without C1 controls either.
void CheckConsole(const std::string& output, bool isUtf8) {
  for (std::size_t at = 0; at < output.size();) {
    const auto lead = static_cast<unsigned char>(output[at]);
    std::uint32_t character = lead;
    std::size_t length = 1;
    if (isUtf8 && lead >= 0x80) {
      length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
      Check(length != 0 && at + length <= output.size(), "console output is UTF-8");
      character = lead & (0x7F >> length);
      for (std::size_t next = 1; next < length; ++next) {
        const auto continuation = static_cast<unsigned char>(output[at + next]);
        Check((continuation & 0xC0) == 0x80, "console output is UTF-8");
        character = character << 6 | (continuation & 0x3F);
      }
    }
    const bool isC1 = isUtf8 && character >= 0x80 && character < 0xA0;  // raw CP437 bytes otherwise
    if (character != '\n' && (character < 0x20 || character == 0x7F || isC1)) {
      std::fprintf(stderr, "U+%04X at byte %zu of:\n", static_cast<unsigned>(character), at);
      std::fwrite(output.data(), 1, output.size(), stderr);
      Check(false, "no control character reaches the terminal");
    }
    at += length;
  }
}

// The same bytes read as snapmsg reads a body file: pieces of at most 89 CP437 characters, each
// a line of the memo, with no CR, line end or 0x1A left in them.
void CheckBodyReading(platform::MemoryFileSystem& files) {
  platform::Cp437TextReader body(files.Open(kExport, platform::OpenMode::kRead), 89, nullptr);
  std::string_view piece;
  bool endsLine = false;
  while (body.NextPiece(piece, endsLine)) {
    Check(piece.size() <= 89, "a body piece holds at most 89 characters");
    Check(piece.find_first_of(std::string_view("\r\n\x1A", 3)) == std::string_view::npos,
          "a body piece holds no CR, line end or 0x1A");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::MemoryFileSystem files;
  if (!input.empty() && input[0] == '[') {
    const std::size_t end = input.find('\0');
    files.SetContents(kSettings, std::string(input.substr(0, end)));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  const std::string exportText(input);
  files.SetContents(kExport, exportText);
  platform::FixedClock clock({2024, 3, 5});
  CheckBodyReading(files);

  platform::RecordingConsole plain;
  Check(import::RunImport({{kExport}}, kProgram, files, clock, plain) == import::ImportOutcome::kDone,
        "an import into memory reads the export to its end");
  CheckConsole(plain.Output(), false);
  const std::uint32_t firstCount = CheckArchive(files);

  // The same export again, into the table just written, with -d.
  platform::RecordingConsole utf8(true);
  const import::ImportRequest deleting{{kExport}, /*deleteAfter=*/true};
  Check(import::RunImport(deleting, kProgram, files, clock, utf8) == import::ImportOutcome::kDone,
        "the table the first run wrote opens again");
  CheckConsole(utf8.Output(), true);
  Check(CheckArchive(files) == 2 * firstCount, "the second run stores what the first did");
  return 0;
}
