#ifndef MSGDB_DBF_TABLE_H_
#define MSGDB_DBF_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "msgdb/dbf_status.h"
#include "msgdb/field_spec.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace msgdb {

// How DbfTable::Create treats a file that already has the path.
enum class CreateMode {
  kReplace,  // cut it to zero and write the new table
  // Write the new table only into a missing or empty file, decided under the lock, so that of two
  // programs making the same table one makes it; a file that holds anything is refused (kRefused)
  // and left alone.
  kIfEmpty,
};

// One dBase III table file. Every operation leaves its outcome in `status`. While open, the table
// holds an exclusive lock on its file, so no other program appends at the same time. The file
// system and the clock must outlive the table; destroying an open table closes it.
class DbfTable {
 public:
  DbfTable(platform::FileSystem& files, platform::Clock& today);
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;
  ~DbfTable();

  // Creates the file with the header for `fields` and leaves the table open and empty, positioned at
  // record 1. kRefused when already open, or by kIfEmpty. A failed write leaves the file behind,
  // not open.
  void Create(const std::string& path, std::uint16_t fieldCount, const FieldSpec* fields, CreateMode mode);
  // Opens an existing table, reads its header and positions at record 1. Does nothing while open.
  void Open(const std::string& path);
  // Rewrites the date and the record count in the header, puts 0x1A at the end of the file, makes
  // it durable and closes it. A failed header or end-byte write leaves it open (kIoError); a failed
  // sync or close gives kNoMemory with the table closed. kIoError when not open.
  void Close();
  // Closes the file without writing anything; for a file found to be no table of ours.
  void CloseUnchanged();
  // Copies recordLength bytes of `image` into the record buffer and appends it.
  void Append(const char* image);
  // Adds the record buffer behind the last counted record. Appended records are gathered and
  // written together once appendBufferBytes of them wait, at Close, or by WriteAppends; a failed
  // write is reported by the call that makes it (kIoError), and recordCount then counts only the
  // records that reached the file. The read position stays where it was.
  void AppendBuffer();
  // Writes the gathered records now. False (kIoError) when not all of them reached the file.
  bool WriteAppends();
  // Forgets the gathered records that were not written yet.
  void DiscardAppends();
  std::size_t PendingAppendBytes() const { return pendingAppends.size(); }
  // Positions at record n, counted from 1. kRefused, position unchanged, for 0 or past the last.
  void GoToRecord(std::uint32_t recordNumber);
  // Reads the record at the position into the record buffer; kRefused at or past dataEnd.
  void ReadNext();
  // Reads the field descriptors of the header into `descriptors`.
  void LoadDescriptors();
  // Size of the open file in bytes, the position kept; -1 when not open or on error.
  std::int64_t FileSize();

  DbfStatus status = DbfStatus::kOk;
  bool isOpen = false;
  std::string path;
  bool hasMemo = false;
  std::uint8_t updateDay = 0;
  std::uint8_t updateMonth = 0;
  std::uint8_t updateYear = 0;
  std::uint16_t fieldCount = 0;
  std::uint32_t recordCount = 0;  // counting the records appended since opening
  std::unique_ptr<char[]> recordBuffer;
  std::unique_ptr<FieldSpec[]> descriptors;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::int64_t dataEnd = 0;  // just past the last record counted when the file was opened
  // How long Open and Create wait for another program's lock on the file.
  int lockWaitMs = 30000;
  std::size_t appendBufferBytes = 64 * 1024;

 private:
  void TakeToday();
  bool WriteAt(std::int64_t offset, const char* bytes, long count);

  platform::FileSystem& fileSystem;
  platform::Clock& clock;
  std::unique_ptr<platform::File> handle;
  std::string pendingAppends;  // records counted in recordCount but not written yet
};

}  // namespace msgdb

#endif  // MSGDB_DBF_TABLE_H_
