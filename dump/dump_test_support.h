#ifndef DUMP_DUMP_TEST_SUPPORT_H_
#define DUMP_DUMP_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dump/dump_run.h"
#include "import/import_run.h"
#include "msgdb/message_table.h"
#include "msgdb/test_archive.h"
#include "platform/fixed_clock.h"
#include "platform/memory_file_system.h"
#include "platform/recording_console.h"

namespace dump {

// The archive that dumpmsg reads, and a second one that loadmsg fills from what dumpmsg wrote.
constexpr const char* kProgram = "/mail/dumpmsg";
constexpr const char* kTable = "/mail/MSG.DBF";
constexpr const char* kMemo = "/mail/MSG.DBT";
constexpr const char* kCopyProgram = "/copy/loadmsg";
constexpr const char* kCopyTable = "/copy/MSG.DBF";
constexpr const char* kCopyMemo = "/copy/MSG.DBT";
constexpr const char* kExport = "/out/export.txt";

// A record whose fields hold the texts given, blank-filled.
struct Fields {
  std::string area = "NOTICIAS.ES";
  std::string from = "Juan P\x82rez";  // Pérez
  std::string address = "2:341/14";
  std::string date = "19940105";
  std::string to = "Todos";
  std::string subject = "Reuni\xA2n de sysops";  // Reunión
};

inline msgdb::MessageRecord RecordOf(const Fields& fields) {
  msgdb::MessageRecord record;
  auto put = [&record](msgdb::RecordField field, const std::string& text) {
    text.copy(record.Field(field), std::min<std::size_t>(text.size(), static_cast<std::size_t>(field.width)));
  };
  put(msgdb::kAreaField, fields.area);
  put(msgdb::kFromField, fields.from);
  put(msgdb::kFromAddressField, fields.address);
  put(msgdb::kDateField, fields.date);
  put(msgdb::kToField, fields.to);
  put(msgdb::kSubjectField, fields.subject);
  return record;
}

// One message to store: its record, and its memo's bytes (without 1A 1A), none for a blank TEXT.
struct Stored {
  msgdb::MessageRecord record;
  std::optional<std::string> memo;
};

class DumpTest : public ::testing::Test {
 protected:
  // Stores the messages into the archive of /mail through the message table, as the programs do.
  void StoreArchive(const std::vector<Stored>& messages) {
    msgdb::MessageTable table(files, clock, discard);
    table.path = kTable;
    ASSERT_TRUE(table.Open().IsOk());
    for (const Stored& message : messages) {
      msgdb::MessageRecord record = message.record;
      if (message.memo) {
        std::unique_ptr<msgdb::MemoStream> stream;
        std::uint32_t block = 0;
        ASSERT_EQ(msgdb::BeginMemoResult::kOk, table.BeginMemo(stream, block));
        stream->Write(*message.memo);
        ASSERT_TRUE(table.EndMemo(std::move(stream)).IsOk());
        record.SetMemoBlock(block);
      }
      ASSERT_TRUE(table.Append(record).IsOk());
    }
    ASSERT_TRUE(table.Close().IsOk());
  }

  ExitCode Dump(const std::vector<std::string>& arguments, int columns = 0) {
    output.Clear();
    errors.Clear();
    return RunDumpmsg(arguments, kProgram, files, output, errors, columns);
  }

  // loadmsg on `exportPath` into the archive of /copy.
  import::ExitCode ImportCopy(const std::string& exportPath) {
    return import::RunImport({exportPath}, kCopyProgram, files, clock, discard);
}

msgdb::ArchiveReading
Archive() const {
  return msgdb::ReadArchive(files.Contents(kTable), files.Contents(kMemo));
}
msgdb::ArchiveReading Copy() const { return msgdb::ReadArchive(files.Contents(kCopyTable), files.Contents(kCopyMemo)); }

platform::MemoryFileSystem files;
platform::FixedClock clock{{2024, 3, 5}};
platform::RecordingConsole discard;
platform::RecordingConsole output{true};  // a terminal in a UTF-8 locale
platform::RecordingConsole errors{true};
};  // namespace dump

// A record without its TEXT, whose block number is the archive's own.
inline std::string WithoutMemoBlock(const std::string& record) { return record.substr(0, msgdb::kTextField.offset); }

}  // namespace dump

#endif  // DUMP_DUMP_TEST_SUPPORT_H_
