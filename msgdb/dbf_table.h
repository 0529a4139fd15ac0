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
#include "platform/writeback_hints.h"

namespace msgdb {

// One dBase III table file. Every operation but FileSize sets `status` to its outcome, success included. While
// open, the table holds an exclusive lock on its file, so no other program writes it meanwhile.
//
// The record count in the header is the commit: records appended since opening lie behind the
// counted ones and count in recordCount at once, but the header counts them only when Close has made
// them durable. Until then the end byte 0x1A stays right behind the counted records, and the new
// ones are written from the byte after it: a reader that reads up to the 0x1A never meets a record
// that is not whole. A program that stops before its Close leaves the table as it was, and the next
// one cuts what it left (DropUncounted). The file system and the clock must outlive the table;
// destroying an open table closes it.
class DbfTable {
 public:
  DbfTable(platform::FileSystem& files, platform::Clock& today);
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;
  ~DbfTable();

  // Makes a new table file at `path` with the header for `fields` and no records, whole or not at
  // all, and opens it. kRefused, not open, when already open or when the path names something by
  // then (another program's new table, say), which is left alone; kIoError when it cannot be made.
  void Create(const std::string& path, std::uint16_t fieldCount, const FieldSpec* fields);
  // Opens an existing table, waiting up to lockWaitMs for its lock, reads its header and positions
  // at record 1. Does nothing while open. A file shorter than a header is not opened (kIoError).
  void Open(const std::string& path);
  // Open, for a table made by Create with `fields`: a file that holds no more than a cut-short
  // start of the header Create writes (its date and code page bytes aside) is what an interrupted
  // creation left. It gets that whole header, durable, under the lock, and completedCreation is set.
  void OpenCompleting(const std::string& path, std::uint16_t fieldCount, const FieldSpec* fields);
  // Cuts off whatever lies behind the counted records: what a program that stopped before its
  // Close left there. Every reader then sees the counted records alone.
  void DropUncounted();
  // Commits and closes. With records appended: ends the file with 0x1A right behind the last one and
  // makes the records durable, then writes the first byte of the first of them over the old 0x1A and
  // makes that durable; then, appended or not, writes today's date and the record count into the
  // header (and the code page mark where the header had none) and makes that durable too. The file
  // is closed in every case. When a step before the count's sync fails, the appended records are
  // dropped again and the count stays as it was (kIoError); a failed last sync gives kIoError with
  // the count written but perhaps not durable, and a failed close kNoMemory. kIoError when not open.
  void Close();
  // Closes the file without writing anything and sets kIoError: for a file that the owner refuses.
  void CloseRefused();
  // Copies recordLength bytes of `image` into the record buffer and appends it.
  void Append(const char* image);
  // Writes the record buffer behind the last record. recordCount counts it once it is whole in the
  // file; a failed write leaves it uncounted (kIoError), and the next append goes over it.
  void AppendBuffer();
  // Writes `count` records of recordLength bytes each behind the last record, in one write;
  // recordCount grows by those that reached the file whole (kIoError when that is not all). The
  // first record behind the counted ones keeps its first byte in memory, for Close; before it goes
  // out, the end byte behind the counted records is written where it is missing and made durable,
  // once per opening.
  void AppendRecords(const char* images, std::uint32_t count);
  // Reads `count` records from record `first` on (counted from 1) into `images`, in one read;
  // kRefused when they are not all among the counted ones. The position stays.
  void ReadRecords(std::uint32_t first, std::uint32_t count, char* images);
  // Forgets the records appended since opening: the file ends behind the counted ones again.
  void DropAppends();
  // Positions at record n, counted from 1. kRefused, position unchanged, for 0 or past the last.
  void GoToRecord(std::uint32_t recordNumber);
  // Reads the record at the position into the record buffer; kRefused at or past dataEnd.
  void ReadNext();
  // Reads the field descriptors of the header into `descriptors`.
  void LoadDescriptors();
  // Size of the open file in bytes; -1 when not open or on error.
  std::int64_t FileSize();
  // Where the next record goes: right behind the last one that recordCount counts.
  std::int64_t AppendOffset() const { return RecordOffset(recordCount + 1); }
  // The speed hints of the open file, for a writer that streams records into it; null when closed
  // or when the platform has none.
  platform::WritebackHints* Hints() const { return handle ? platform::WritebackHintsOf(*handle) : nullptr; }

  DbfStatus status = DbfStatus::kOk;
  bool isOpen = false;
  std::string path;
  bool hasMemo = false;
  std::uint8_t languageDriver = 0;  // byte 29 of the header: the code page of the text, 0 for none
  std::uint8_t updateDay = 0;
  std::uint8_t updateMonth = 0;
  std::uint8_t updateYear = 0;
  std::uint16_t fieldCount = 0;
  std::uint32_t recordCount = 0;  // counting the records appended since opening
  std::unique_ptr<char[]> recordBuffer;
  std::unique_ptr<FieldSpec[]> descriptors;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::int64_t dataEnd = 0;        // just past the last record counted when the file was opened
  bool completedCreation = false;  // OpenCompleting found an interrupted creation and completed it
  // How long Open waits for another program's lock on the file.
  int lockWaitMs = 30000;

 private:
  void TakeToday();
  // Opens and locks the file; false (status set) when that fails.
  bool OpenLocked(const std::string& newPath);
  // Reads the header of the locked file and finishes opening it.
  void ReadHeader();
  void Abandon(DbfStatus failure);  // closes a file that failed to open
  // Ends the file right behind record `records`: with the end byte where there is room for it.
  bool EndFileAfter(std::uint32_t records);
  // Makes sure that the end byte lies right behind the counted records on disk, as the first new
  // record's place; false (kIoError) when it cannot be written or made durable.
  bool SettleEndByte();
  bool Commit();
  std::int64_t RecordOffset(std::uint32_t recordNumber) const;

  platform::FileSystem& fileSystem;
  platform::Clock& clock;
  std::unique_ptr<platform::File> handle;
  std::uint32_t recordCountInHeader = 0;  // what the header on disk counts
  bool endByteSettled = false;            // this table made the end byte behind them durable
  char firstAppendedByte = 0;             // held back from the first record behind the counted ones
};

// The header that DbfTable::Create writes for `fields` on the date given (year - 1900, month, day).
std::string NewTableHeader(std::uint16_t fieldCount, const FieldSpec* fields, std::uint8_t year, std::uint8_t month,
                           std::uint8_t day);

}  // namespace msgdb

#endif  // MSGDB_DBF_TABLE_H_
