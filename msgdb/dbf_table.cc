#include "msgdb/dbf_table.h"

#include <cstring>
#include <new>

#include "msgdb/dbf_format.h"

namespace msgdb {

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

bool DbfTable::WriteAt(std::int64_t offset, const char* bytes, long count) {
  return handle->Seek(offset, platform::SeekFrom::kStart) == offset && handle->Write(bytes, count) == count;
}

void DbfTable::Create(const std::string& newPath, std::uint16_t newFieldCount, const FieldSpec* fields,
                      CreateMode mode) {
  if (isOpen) {
    status = DbfStatus::kRefused;
    return;
  }
  path = newPath;
  handle = fileSystem.Open(
      path, mode == CreateMode::kIfEmpty ? platform::OpenMode::kOpenOrCreate : platform::OpenMode::kCreate);
  if (!handle || !handle->LockExclusive(lockWaitMs)) {
    handle.reset();
    status = DbfStatus::kIoError;
    return;
  }
  if (mode == CreateMode::kIfEmpty) {
    const std::int64_t size = handle->Seek(0, platform::SeekFrom::kEnd);
    if (size != 0 || handle->Seek(0, platform::SeekFrom::kStart) != 0) {
      (void)handle->Close();  // nothing written
      handle.reset();
      status = size > 0 ? DbfStatus::kRefused : DbfStatus::kIoError;
      return;
    }
  }
  TakeToday();
  fieldCount = newFieldCount;
  headerLength = static_cast<std::uint16_t>(kDescriptorBytes * (fieldCount + 1) + kHeaderTrailerBytes);
  hasMemo = false;
  recordLength = 1;
  for (int index = 0; index < fieldCount; ++index) {
    recordLength = static_cast<std::uint16_t>(recordLength + fields[index].length);
    if (fields[index].type == 'M') hasMemo = true;
  }
  recordCount = 0;
  dataEnd = headerLength;
  recordBuffer.reset(new (std::nothrow) char[recordLength]);
  if (!recordBuffer) {
    handle.reset();
    status = DbfStatus::kNoMemory;
    return;
  }

  char header[kFileHeaderBytes] = {};
  header[kVersionOffset] = static_cast<char>(hasMemo ? kVersionWithMemo : kVersionWithoutMemo);
  header[kUpdateDateOffset] = static_cast<char>(updateYear);
  header[kUpdateDateOffset + 1] = static_cast<char>(updateMonth);
  header[kUpdateDateOffset + 2] = static_cast<char>(updateDay);
  PutUint32(header + kRecordCountOffset, 0);
  PutUint16(header + kHeaderLengthOffset, headerLength);
  PutUint16(header + kRecordLengthOffset, recordLength);
  bool written = handle->Write(header, kFileHeaderBytes) == kFileHeaderBytes;
  for (int index = 0; written && index < fieldCount; ++index) {
    char descriptor[kDescriptorBytes] = {};
    for (int at = 0; at < kFieldNameBytes && fields[index].name[at] != '\0'; ++at)
      descriptor[at] = fields[index].name[at];
    descriptor[kDescriptorTypeOffset] = fields[index].type;
    descriptor[kDescriptorLengthOffset] = static_cast<char>(fields[index].length);
    descriptor[kDescriptorDecimalsOffset] = static_cast<char>(fields[index].decimals);
    written = handle->Write(descriptor, kDescriptorBytes) == kDescriptorBytes;
  }
  // Without its terminator the header is not one that any reader takes.
  const char trailer[kHeaderTrailerBytes] = {kDescriptorTerminator, 0};
  written = written && handle->Write(trailer, kHeaderTrailerBytes) == kHeaderTrailerBytes;
  if (!written) {
    (void)handle->Close();  // the write already failed; the broken file is left for Open to judge
    handle.reset();
    status = DbfStatus::kIoError;
    return;
  }
  status = DbfStatus::kOk;
  isOpen = true;
}

void DbfTable::Open(const std::string& newPath) {
  if (isOpen) return;
  path = newPath;
  handle = fileSystem.Open(path, platform::OpenMode::kReadWrite);
  if (!handle || !handle->LockExclusive(lockWaitMs)) {
    handle.reset();
    status = DbfStatus::kIoError;
    return;
  }
  char header[kFileHeaderBytes];
  if (handle->Read(header, kFileHeaderBytes) != kFileHeaderBytes) {
    (void)handle->Close();  // only read from; nothing to lose
    handle.reset();
    status = DbfStatus::kIoError;
    return;
  }
  hasMemo = static_cast<std::uint8_t>(header[kVersionOffset]) == kVersionWithMemo;
  updateYear = static_cast<std::uint8_t>(header[kUpdateDateOffset]);
  updateMonth = static_cast<std::uint8_t>(header[kUpdateDateOffset + 1]);
  updateDay = static_cast<std::uint8_t>(header[kUpdateDateOffset + 2]);
  recordCount = GetUint32(header + kRecordCountOffset);
  headerLength = GetUint16(header + kHeaderLengthOffset);
  recordLength = GetUint16(header + kRecordLengthOffset);
  // 32 per field + 34, or + 33 from writers that end the header with 0x0D alone: both give n.
  fieldCount = static_cast<std::uint16_t>((headerLength - kFileHeaderBytes) / kDescriptorBytes);
  if (headerLength < kFileHeaderBytes) fieldCount = 0;
  dataEnd = headerLength + static_cast<std::int64_t>(recordCount) * recordLength;
  recordBuffer.reset(new (std::nothrow) char[recordLength == 0 ? 1 : recordLength]);
  if (!recordBuffer) {
    (void)handle->Close();  // only read from; nothing to lose
    handle.reset();
    status = DbfStatus::kNoMemory;
    return;
  }
  if (handle->Seek(headerLength, platform::SeekFrom::kStart) != headerLength) {
    (void)handle->Close();  // only read from; nothing to lose
    handle.reset();
    status = DbfStatus::kIoError;
    return;
  }
  status = DbfStatus::kOk;
  isOpen = true;
}

void DbfTable::Close() {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  const bool appended = WriteAppends();
  TakeToday();
  char update[kUpdateBytes];
  update[0] = static_cast<char>(updateYear);
  update[1] = static_cast<char>(updateMonth);
  update[2] = static_cast<char>(updateDay);
  PutUint32(update + 3, recordCount);
  static_assert(kRecordCountOffset - kUpdateDateOffset == 3, "the count follows the date");
  if (!WriteAt(kUpdateDateOffset, update, kUpdateBytes)) {
    status = DbfStatus::kIoError;
    return;
  }
  // The end byte goes to the physical end, behind any bytes a failed append left there.
  if (handle->Seek(0, platform::SeekFrom::kEnd) < 0 || handle->Write(&kEndOfFile, 1) != 1) {
    status = DbfStatus::kIoError;
    return;
  }
  const bool synced = handle->Sync();
  const bool closed = handle->Close();
  handle.reset();
  isOpen = false;
  if (!synced || !closed) status = DbfStatus::kNoMemory;
  // The records that did reach the file are counted and closed in; the rest are lost.
  if (!appended) status = DbfStatus::kIoError;
}

void DbfTable::CloseUnchanged() {
  if (!isOpen) return;
  pendingAppends.clear();
  (void)handle->Close();  // nothing was written through it
  handle.reset();
  isOpen = false;
}

void DbfTable::Append(const char* image) {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  std::memcpy(recordBuffer.get(), image, recordLength);
  AppendBuffer();
}

void DbfTable::AppendBuffer() {
  if (!isOpen) {
    status = DbfStatus::kIoError;
    return;
  }
  pendingAppends.append(recordBuffer.get(), recordLength);
  ++recordCount;
  status = pendingAppends.size() < appendBufferBytes || WriteAppends() ? DbfStatus::kOk : DbfStatus::kIoError;
}

bool DbfTable::WriteAppends() {
  if (pendingAppends.empty()) return true;
  const auto pendingCount = static_cast<std::uint32_t>(pendingAppends.size() / recordLength);
  // Record n lies at headerLength + (n - 1) * recordLength, directly behind the last counted one.
  const std::int64_t offset = headerLength + static_cast<std::int64_t>(recordCount - pendingCount) * recordLength;
  const long count = static_cast<long>(pendingAppends.size());
  const long written = isOpen ? handle->WriteAt(offset, pendingAppends.data(), count) : -1;
  pendingAppends.clear();
  if (written == count) return true;
  // Only whole records that reached the file count; the next append overwrites the rest.
  const auto wholeRecords = static_cast<std::uint32_t>(written > 0 ? written / recordLength : 0);
  recordCount -= pendingCount - wholeRecords;
  status = DbfStatus::kIoError;
  return false;
}

void DbfTable::DiscardAppends() {
  recordCount -= static_cast<std::uint32_t>(pendingAppends.size() / (recordLength == 0 ? 1 : recordLength));
  pendingAppends.clear();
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
  const std::int64_t offset = headerLength + static_cast<std::int64_t>(recordNumber - 1) * recordLength;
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
  if (handle->Seek(kFileHeaderBytes, platform::SeekFrom::kStart) != kFileHeaderBytes) {
    status = DbfStatus::kIoError;
    return;
  }
  for (int index = 0; index < fieldCount; ++index) {
    char descriptor[kDescriptorBytes];
    if (handle->Read(descriptor, kDescriptorBytes) != kDescriptorBytes) {
      (void)handle->Seek(headerLength, platform::SeekFrom::kStart);  // back at record 1 for ReadNext
      status = DbfStatus::kIoError;
      return;
    }
    FieldSpec& field = descriptors[index];
    field.name.fill('\0');
    for (int at = 0; at < kFieldNameBytes && descriptor[at] != '\0'; ++at) field.name[at] = descriptor[at];
    field.type = descriptor[kDescriptorTypeOffset];
    field.length = static_cast<std::uint8_t>(descriptor[kDescriptorLengthOffset]);
    field.decimals = static_cast<std::uint8_t>(descriptor[kDescriptorDecimalsOffset]);
  }
  status =
      handle->Seek(headerLength, platform::SeekFrom::kStart) == headerLength ? DbfStatus::kOk : DbfStatus::kIoError;
}

std::int64_t DbfTable::FileSize() {
  if (!isOpen) return -1;
  const std::int64_t position = handle->Seek(0, platform::SeekFrom::kCurrent);
  const std::int64_t size = handle->Seek(0, platform::SeekFrom::kEnd);
  if (position < 0 || handle->Seek(position, platform::SeekFrom::kStart) != position) return -1;
  return size;
}

}  // namespace msgdb
