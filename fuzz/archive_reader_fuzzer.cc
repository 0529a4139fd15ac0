// Reads arbitrary bytes as an archive, held in memory: the first four bytes give the length of
// MSG.DBF (little-endian), which follows, and the rest is MSG.DBT. The reader goes through every
// record and memo, and dumpmsg prints, lists and writes the archive out; loadmsg then imports what
// was written. Any crash, sanitizer finding or broken invariant below is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dump/dump_run.h"
#include "fuzz/fuzz_checks.h"
#include "import/import_run.h"
#include "msgdb/archive_reader.h"
#include "msgdb/message_record.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace {

using fuzz_checks::Check;

constexpr const char* kProgram = "/archive/dumpmsg";
constexpr const char* kTable = "/archive/MSG.DBF";
constexpr const char* kMemo = "/archive/MSG.DBT";
constexpr const char* kExport = "/out/export.txt";

void ReadEveryRecord(platform::MemoryFileSystem& files, const std::string& table, const std::string& memo) {
  msgdb::ArchiveReader reader(files);
  if (!reader.Open(kTable).IsOk()) return;
  // The header's length as the table gives it in bytes 8 and 9: 258, or 257 for descriptors ended
  // by 0x0D alone.
  const std::uint64_t headerLength = fuzz_checks::Uint32At(table, 8) & 0xFFFF;
  Check(headerLength + 209 * static_cast<std::uint64_t>(reader.RecordCount()) <= table.size(),
        "only records that the table holds are counted");
  const bool memosOpened = reader.OpenMemos().IsOk();
  const msgdb::MessageRecord* record = nullptr;
  std::string body;
  for (std::uint32_t number = 1; number <= reader.RecordCount(); ++number) {
    Check(reader.ReadRecord(number, record).IsOk(), "a counted record is read");
    if (!memosOpened) continue;
    bool hasMemo = false;
    if (!reader.ReadMemo(*record, body, hasMemo).IsOk()) continue;
    Check(body.size() < memo.size() && body.find("\x1A\x1A") == std::string::npos,
          "a memo lies in MSG.DBT and ends at its first 1A 1A");
  }
}

void DumpAndImport(platform::MemoryFileSystem& files, const std::string& table, const std::string& memo) {
  platform::RecordingConsole output(true), errors(true);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--list"}, {"--count", "--text", "a"}, {"-o", kExport}}) {
    const dump::DumpOutcome outcome = dump::RunDumpmsg(arguments, kProgram, files, output, errors, 0);
    Check(outcome == dump::DumpOutcome::kDone || outcome == dump::DumpOutcome::kNoneFound ||
              outcome == dump::DumpOutcome::kArchiveFailed,
          "dumpmsg reads or refuses");
    Check(files.Contents(kTable) == table && files.Contents(kMemo) == memo, "dumpmsg only reads");
    if (arguments.size() == 2 && arguments[0] == "-o") {
      Check(files.Exists(kExport) == (outcome == dump::DumpOutcome::kDone), "an export is there only when complete");
    }
  }
  if (!files.Exists(kExport)) return;
  Check(files.Contents(kExport).back() == '\x1A', "an export ends with Ctrl-Z");
  platform::FixedClock clock({2024, 3, 5});
  platform::RecordingConsole console;
  Check(import::RunImport({{kExport}}, "/copy/loadmsg", files, clock, console) == import::ImportOutcome::kDone,
        "loadmsg reads the export to its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t tableLength = std::min<std::size_t>(fuzz_checks::Uint32At(bytes, 0), size - 4);
  const std::string table = bytes.substr(4, tableLength);
  const std::string memo = bytes.substr(4 + tableLength);
  platform::MemoryFileSystem files;
  files.SetContents(kTable, table);
  files.SetContents(kMemo, memo);
  ReadEveryRecord(files, table, memo);
  DumpAndImport(files, table, memo);
  return 0;
}
