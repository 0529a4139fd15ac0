#include "msgdb/dbf_table.h"

#include <cstring>
#include <new>

#include "msgdb/dbf_format.h"

namespace msgdb {
namespace {

// A file of `size` bytes starting with `start` is a cut-short copy of `header`, as a creation that
// stopped part-way would have left it: the date, which another run writes otherwise, does not
// count, and neither does the code page mark, which creations before it had as 0.
bool IsStartOfHeader(const std::string& start, const std::string& header) {
  if (start.size() >= header.size()) return false;
  for (std::size_t index = 0; index < start.size(); ++index) {
    const auto offset = static_cast<int>(index);
    if (offset >= kUpdateDateOffset && offset < kUpdateDateOffset + 3) continue;
    if (offset == kLanguageDriverOffset && static_cast<std::uint8_t>(start[index]) == kNoLanguageDriver) continue;
    if (start[index] != header[index]) return false;
  }
  return true;
}

}  // namespace

std::string NewTableHeader(std::uint16_t fieldCount, const FieldSpec* fields, std::uint8_t year, std::uint8_t month,
                           std::uint8_t day) {
  const auto headerLength = static_cast<std::uint16_t>(kDescriptorBytes * (fieldCount + 1) + kHeaderTrailerBytes);
  bool hasMemo = false;
  std::uint16_t recordLength = 1;
  for (int index = 0; index < fieldCount; ++index) {
    recordLength = static_cast<std::uint16_t>(recordLength + fields[index].length);
    if (fields[index].type == 'M') hasMemo = true;
  }
  std::string header(headerLength, '\0');
  header[kVersionOffset] = static_cast<char>(hasMemo ? kVersionWithMemo : kVersionWithoutMemo);
  header[kUpdateDateOffset] = static_cast<char>(year);
  header[kUpdateDateOffset + 1] = static_cast<char>(month);
  header[kUpdateDateOffset + 2] = static_cast<char>(day);
  PutUint32(&header[kRecordCountOffset], 0);
  PutUint16(&header[kHeaderLengthOffset], headerLength);
  PutUint16(&header[kRecordLengthOffset], recordLength);
  header[kLanguageDriverOffset] = static_cast<char>(kCodePage437Driver);
  for (int index = 0; index < fieldCount; ++index) {
    char* descriptor = &header[static_cast<std::size_t>(kFileHeaderBytes + kDescriptorBytes * index)];
    for (int at = 0; at < kFieldNameBytes && fields[index].name[at] != '\0'; ++at)
      descriptor[at] = fields[index].name[at];
    descriptor[kDescriptorTypeOffset] = fields[index].type;
    descriptor[kDescriptorLengthOffset] = static_cast<char>(fields[index].length);
    descriptor[kDescriptorDecimalsOffset] = static_cast<char>(fields[index].decimals);
  }
  header[headerLength - kHeaderTrailerBytes] = kDescriptorTerminator;  // then the 0x00 already there
  return header;
}

DbfTable::DbfTable(platform::FileSystem& files, platform::Clock& today) : fileSystem(files), clock(today) {}

DbfTable::~DbfTable() {
  if (isOpen) Close();
}

void DbfTable::TakeToday() {
  const platform::CalendarDate today = clock.Today();
  updateDay = static_cast<std::uint8_t>(today.day);
  updateMonth = static_cast<std::uint8_t>(today.month);
  updateYear = static_cast<std::uint8_t>(today.year - 1900);
}

std::int64_t DbfTable::RecordOffset(std::uint32_t recordNumber) const {
  // Record n lies at headerLength + (n - 1) * recordLength.
  return headerLength + static_cast<std::int64_t>(recordNumber - 1) * recordLength;
}

void DbfTable::Create(const std::string& newPath, std::uint16_t newFieldCount, const FieldSpec* fields) {
  if (isOpen) {
    status = DbfStatus::kRefused;
    return;
  }
  path = newPath;
  TakeToday();
  switch (fileSystem.PlaceNewFile(path, NewTableHeader(newFieldCount, fields, updateYear, updateMonth, updateDay))) {
    case platform::PlaceResult::kPlaced:
      break;
    case platform::PlaceResult::kExists:
      status = DbfStatus::kRefused;
      return;
    case platform::PlaceResult::kFailed:
      status = DbfStatus::kIoError;
      return;
  }
  // Another program may open the new table first: Open reads whatever it holds by then.
  Open(path);
}

bool DbfTable::OpenLocked(const std::string& newPath) {
  path = newPath;
  completedCreation = false;
  endByteSettled = false;
  handle = fileSystem.Open(path, platform::OpenMode::kReadWrite);
  if (!handle || !handle->LockExclusive(lockWaitMs)) {
    handle.reset();
    status = DbfStatus::kIoError;
    return false;
  }
  return true;
}

void DbfTable::Abandon(DbfStatus failure) {
  (void)handle->Close();  // nothing of the table was written through it
  handle.reset();
  status = failure;
}

void DbfTable::Open(const std::string& newPath) {
  if (isOpen) {
    status = DbfStatus::kOk;
    return;
  }
  if (OpenLocked(newPath)) ReadHeader();
}

void DbfTable::OpenCompleting(const std::string& newPath, std::uint16_t newFieldCount, const FieldSpec* fields) {
  if (isOpen) {
    status = DbfStatus::kOk;
    return;
  }
  if (!OpenLocked(newPath)) return;
  TakeToday();
  const std::string header = NewTableHeader(newFieldCount, fields, updateYear, updateMonth, updateDay);
  const std::int64_t size = handle->Seek(0, platform::SeekFrom::kEnd);
  if (size >= 0 && size < static_cast<std::int64_t>(header.size())) {
    std::string start(static_cast<std::size_t>(size), '\0');
    const long count = static_cast<long>(header.size());
    if (handle->ReadAt(0, &start[0], static_cast<long>(size)) == size && IsStartOfHeader(start, header)) {
      if (handle->WriteAt(0, header.data(), count) != count || !handle->Sync()) {
        Abandon(DbfStatus::kIoError);  // still a start of the header, for the next run to complete
        return;
      }
      completedCreation = true;
    }
  }
  ReadHeader();
}

void DbfTable::ReadHeader() {
  char header[kFileHeaderBytes];
  if (handle->ReadAt(0, header, kFileHeaderBytes) != kFileHeaderBytes) {
    Abandon(DbfStatus::kIoError);
    return;
  }
  hasMemo = static_cast<std::uint8_t>(header[kVersionOffset]) == kVersionWithMemo;
  updateYear = static_cast<std::uint8_t>(header[kUpdateDateOffset]);
  updateMonth = static_cast<std::uint8_t>(header[kUpdateDateOffset + 1]);
  updateDay = static_cast<std::uint8_t>(header[kUpdateDateOffset + 2]);
  recordCount = recordCountInHeader = GetUint32(header + kRecordCountOffset);
  headerLength = GetUint16(header + kHeaderLengthOffset);
  recordLength = GetUint16(header + kRecordLengthOffset);
  languageDriver = static_cast<std::uint8_t>(header[kLanguageDriverOffset]);
  // 32 per field + 34, or + 33 from writers that end the header with 0x0D alone: both give n.
  fieldCount = static_cast<std::uint16_t>((headerLength - kFileHeaderBytes) / kDescriptorBytes);
  if (headerLength < kFileHeaderBytes) fieldCount = 0;
  dataEnd = headerLength + static_cast<std::int64_t>(recordCount) * recordLength;
  recordBuffer.reset(new (std::nothrow) char[recordLength == 0 ? 1 : recordLength]);
  if (!recordBuffer) {
    Abandon(DbfStatus::kNoMemory);
    return;
  }
  if (handle->Seek(headerLength, platform::SeekFrom::kStart) != headerLength) {
    Abandon(DbfStatus::kIoError);
    return;
  }
  status = DbfStatus::kOk;
  isOpen = true;
}

bool DbfTable::EndFileAfter(std::uint32_t records) {
  const std::int64_t end = RecordOffset(records + 1);
  // A damaged file that holds fewer records than its header counts is not made up for with zeros,
  // and a header too short to be one has no records behind it to end.
  const std::int64_t size = FileSize();
  if (size < 0) return false;
  if (size < end || end < kFileHeaderBytes) return true;
  if (handle->WriteAt(end, &kEndOfFile, 1) == 1 && handle->Truncate(end + 1)) return true;
  // On a full disk there may be no room for the end byte; readers stop at the file's end as well.
  return handle->Truncate(end);
}

void DbfTable::DropUncounted() {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  const std::int64_t size = FileSize();
  char last = 0;
  // A file as Close leaves it ends in the end byte alone; anything else behind the records goes.
  const bool closedCleanly = size == dataEnd + 1 && handle->ReadAt(dataEnd, &last, 1) == 1 && last == kEndOfFile;
  status = size < 0                                                        ? DbfStatus::kIoError
           : size <= dataEnd || closedCleanly || handle->Truncate(dataEnd) ? DbfStatus::kOk
                                                                           : DbfStatus::kIoError;
}

bool DbfTable::SettleEndByte() {
  if (endByteSettled) return true;
  const std::int64_t end = RecordOffset(recordCountInHeader + 1);
  char byte = 0;
  if (handle->ReadAt(end, &byte, 1) != 1 || byte != kEndOfFile) {
    if (handle->WriteAt(end, &kEndOfFile, 1) != 1) return false;
  }
  // Even an end byte that was there already may not be on disk: a program that stopped before its
  // sync leaves its writes in the system's cache, and a power cut could still take them.
  if (!handle->Sync()) return false;
  endByteSettled = true;
  return true;
}

bool DbfTable::Commit() {
  if (recordCount != recordCountInHeader) {
    // The records go to disk behind the end byte first; then their first byte over it, by which
    // readers that read up to the end byte find them, and only then the count, which the other
    // readers go by: neither kind ever finds a record that is not whole, nor one counted that
    // begins with the end byte.
    const char first = firstAppendedByte;
    if (!EndFileAfter(recordCount) || !handle->Sync() ||
        handle->WriteAt(RecordOffset(recordCountInHeader + 1), &first, 1) != 1 || !handle->Sync()) {
      DropAppends();
      return false;
    }
  } else if (!EndFileAfter(recordCount)) {
    return false;
  }
  TakeToday();
  char update[kUpdateBytes];
  update[0] = static_cast<char>(updateYear);
  update[1] = static_cast<char>(updateMonth);
  update[2] = static_cast<char>(updateDay);
  PutUint32(update + 3, recordCount);
  static_assert(kRecordCountOffset - kUpdateDateOffset == 3, "the count follows the date");
  if (handle->WriteAt(kUpdateDateOffset, update, kUpdateBytes) != kUpdateBytes) {
    DropAppends();
    return false;
  }
  if (languageDriver == kNoLanguageDriver) {
    // A table from before the mark was written learns its code page; a failure here loses nothing.
    const char mark = static_cast<char>(kCodePage437Driver);
    if (handle->WriteAt(kLanguageDriverOffset, &mark, 1) == 1) languageDriver = kCodePage437Driver;
  }
  if (!handle->Sync()) return false;
  recordCountInHeader = recordCount;
  return true;
}

void DbfTable::Close() {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  const bool committed = Commit();
  const bool closed = handle->Close();
  handle.reset();
  isOpen = false;
  status = !committed ? DbfStatus::kIoError : closed ? DbfStatus::kOk : DbfStatus::kNoMemory;
}

void DbfTable::CloseRefused() {
  if (isOpen) {
    (void)handle->Close();  // nothing was written through it
    handle.reset();
    isOpen = false;
  }
  status = DbfStatus::kIoError;
}

void DbfTable::Append(const char* image) {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  std::memcpy(recordBuffer.get(), image, recordLength);
  AppendBuffer();
}

void DbfTable::AppendBuffer() { AppendRecords(recordBuffer.get(), 1); }

void DbfTable::AppendRecords(const char* images, std::uint32_t count) {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  const long bytes = static_cast<long>(count) * recordLength;
  if (bytes == 0) {
    status = DbfStatus::kOk;
    return;
  }
  // The first record behind the counted ones goes out without its first byte: the end byte stays in
  // its place until Close has made the records durable.
  long heldBack = 0;
  if (recordCount == recordCountInHeader) {
    if (!SettleEndByte()) {
      status = DbfStatus::kIoError;
      return;
    }
    firstAppendedByte = images[0];
    heldBack = 1;
  }
  const long written = handle->WriteAt(RecordOffset(recordCount + 1) + heldBack, images + heldBack, bytes - heldBack);
  // Only whole records count; the next append goes over the rest, and Close cuts it off.
  const long reached = written < 0 ? 0 : written + heldBack;
  recordCount += static_cast<std::uint32_t>(recordLength > 0 ? reached / recordLength : 0);
  status = written == bytes - heldBack ? DbfStatus::kOk : DbfStatus::kIoError;
}

void DbfTable::ReadRecords(std::uint32_t first, std::uint32_t count, char* images) {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  if (first == 0 || first > recordCount || count > recordCount - first + 1) {
    status = DbfStatus::kRefused;
    return;
  }
  const long bytes = static_cast<long>(count) * recordLength;
  status = handle->ReadAt(RecordOffset(first), images, bytes) == bytes ? DbfStatus::kOk : DbfStatus::kIoError;
}

void DbfTable::DropAppends() {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  recordCount = recordCountInHeader;
  endByteSettled = false;  // written again now, and not made durable
  status = EndFileAfter(recordCount) ? DbfStatus::kOk : DbfStatus::kIoError;
}

void DbfTable::GoToRecord(std::uint32_t recordNumber) {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  if (recordNumber == 0 || recordNumber > recordCount) {
    status = DbfStatus::kRefused;
    return;
  }
  const std::int64_t offset = RecordOffset(recordNumber);
  status = handle->Seek(offset, platform::SeekFrom::kStart) == offset ? DbfStatus::kOk : DbfStatus::kIoError;
}

void DbfTable::ReadNext() {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  const std::int64_t position = handle->Seek(0, platform::SeekFrom::kCurrent);
  if (position < 0) {
    status = DbfStatus::kIoError;
    return;
  }
  if (position >= dataEnd) {
    status = DbfStatus::kRefused;
    return;
  }
  const long read = handle->Read(recordBuffer.get(), recordLength);
  // A record of no bytes reads nothing: there is nothing to read, or a caller would loop for ever.
  status = read == 0 ? DbfStatus::kRefused : read == recordLength ? DbfStatus::kOk : DbfStatus::kIoError;
}

void DbfTable::LoadDescriptors() {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  descriptors.reset(new (std::nothrow) FieldSpec[fieldCount == 0 ? 1 : fieldCount]);
  if (!descriptors) {
    status = DbfStatus::kNoMemory;
    return;
  }
  for (int index = 0; index < fieldCount; ++index) {
    char descriptor[kDescriptorBytes];
    if (handle->ReadAt(kFileHeaderBytes + static_cast<std::int64_t>(kDescriptorBytes) * index, descriptor,
                       kDescriptorBytes) != kDescriptorBytes) {
      status = DbfStatus::kIoError;
      return;
    }
    descriptors[index] = FieldOfDescriptor(descriptor);
  }
  status = DbfStatus::kOk;
}

std::int64_t DbfTable::FileSize() {
  if (!isOpen) return -1;
  const std::int64_t position = handle->Seek(0, platform::SeekFrom::kCurrent);
  const std::int64_t size = handle->Seek(0, platform::SeekFrom::kEnd);
  if (position < 0 || handle->Seek(position, platform::SeekFrom::kStart) != position) return -1;
  return size;
}

}  // namespace msgdb
