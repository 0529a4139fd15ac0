#ifndef TESTING_TEST_RECORD_H_
#define TESTING_TEST_RECORD_H_

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "msgdb/message_record.h"
#include "msgdb/message_table.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace dump {

// Where tests keep the archive that dumpmsg reads, and the export it writes.
constexpr const char* kProgram = "/mail/dumpmsg";
constexpr const char* kTable = "/mail/MSG.DBF";
constexpr const char* kMemo = "/mail/MSG.DBT";
constexpr const char* kExport = "/out/export.txt";

// The fields of a record for tests, as texts that are blank-filled into it.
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

// Stores the messages into the archive of `tablePath` through the message table, as the programs
// store them; false when a step failed.
inline bool StoreArchive(platform::FileSystem& files, platform::Clock& clock, platform::Console& /*console*/,
                         const std::string& tablePath, const std::vector<Stored>& messages) {
  msgdb::MessageTable table(files, clock, msgdb::WriterThread::kNone);
  table.path = tablePath;
  if (!table.Open().result.IsOk()) return false;
  for (const Stored& message : messages) {
    msgdb::MessageRecord record = message.record;
    if (message.memo) {
      std::unique_ptr<msgdb::MemoStream> stream;
      std::uint32_t block = 0;
      if (table.BeginMemo(stream, block) != msgdb::BeginMemoResult::kOk) return false;
      stream->Write(*message.memo);
      if (!table.EndMemo(std::move(stream)).IsOk()) return false;
      record.SetMemoBlock(block);
    }
    if (!table.Append(record).IsOk()) return false;
  }
  return table.Close().IsOk();
}

}  // namespace dump

#endif  // TESTING_TEST_RECORD_H_
