#ifndef TESTING_TEST_ARCHIVE_H_
#define TESTING_TEST_ARCHIVE_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "msgdb/archive_result.h"

namespace msgdb {

// An outcome as a failed test shows it.
inline void PrintTo(const ArchiveResult& result, std::ostream* out) {
  *out << "{status " << static_cast<int>(result.status) << ", file " << static_cast<int>(result.file) << "}";
}

// What a reader that goes by the header finds in a pair of MSG.DBF and MSG.DBT bytes: the records
// the header counts and the memo each one points to. For tests; it shares no code with the writer.
struct ArchiveReading {
  std::uint32_t count = 0;
  std::vector<std::string> records;  // 209 bytes each
  std::vector<std::string> memos;    // each record's memo without its 1A 1A; empty for a blank TEXT
  std::string problem;               // what a reader would stumble on; empty when nothing
  bool endsCleanly = false;          // nothing but one 0x1A, or nothing at all, behind the records

  bool IsSound() const { return problem.empty(); }
};

inline std::uint32_t TestUint32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t index = offset + 4; index-- > offset;) value = value << 8 | static_cast<unsigned char>(bytes[index]);
  return value;
}

inline ArchiveReading ReadArchive(const std::string& table, const std::string& memo) {
  ArchiveReading reading;
  if (table.empty()) return reading;  // no table yet: nothing counted
  if (table.size() < 12) {
    reading.problem = "MSG.DBF cut inside its header";
    return reading;
  }
  reading.count = TestUint32At(table, 4);
  const std::size_t headerLength = static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
  const std::size_t end = headerLength + 209 * static_cast<std::size_t>(reading.count);
  if (table.size() < end) {
    reading.problem = "MSG.DBF ends inside its counted records";
    return reading;
  }
  reading.endsCleanly = table.size() == end || (table.size() == end + 1 && table.back() == '\x1A');
  const std::uint32_t nextFree = memo.size() >= 4 ? TestUint32At(memo, 0) : 0;
  for (std::uint32_t index = 0; index < reading.count; ++index) {
    const std::string record = table.substr(headerLength + 209 * static_cast<std::size_t>(index), 209);
    if (record[0] != ' ' && record[0] != '*') {  // python3-dbf stops at any other deletion flag
      reading.problem = "record " + std::to_string(index + 1) + " begins with byte " +
                        std::to_string(static_cast<unsigned char>(record[0])) + ", no deletion flag";
      return reading;
    }
    reading.records.push_back(record);
    const std::string text = record.substr(199, 10);
    if (text.find_first_not_of(' ') == std::string::npos) {
      reading.memos.emplace_back();
      continue;
    }
    const std::size_t block = std::stoul(text);
    const std::size_t start = 512 * block;
    const std::size_t memoEnd = memo.find("\x1A\x1A", start);
    if (block == 0 || start >= memo.size() || memoEnd == std::string::npos) {
      reading.problem = "record " + std::to_string(index + 1) + " points outside MSG.DBT or to a memo without end";
      return reading;
    }
    if (block >= nextFree) {
      reading.problem = "record " + std::to_string(index + 1) + " points at or past MSG.DBT's next free block";
      return reading;
    }
    reading.memos.push_back(memo.substr(start, memoEnd - start));
  }
  return reading;
}

// What a reader that goes by the end byte finds, as python3-dbfread reads a table: from the header
// on, a record for every first byte that is a blank, up to the first 0x1A or the end of the file,
// whatever the header counts; each record's memo up to its first 1A 1A, whatever the next free
// block. For tests; it shares no code with the writer.
struct EndByteReading {
  std::vector<std::string> records;  // 209 bytes each
  std::vector<std::string> memos;    // each record's memo without its 1A 1A; empty for a blank TEXT
  std::string problem;               // a record it skips (another first byte) or finds cut, or a memo it misses
};

inline EndByteReading ReadToEndByte(const std::string& table, const std::string& memo) {
  EndByteReading reading;
  if (table.size() < 12) return reading;  // no table yet
  const std::size_t headerLength = static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
  for (std::size_t at = headerLength; at < table.size() && table[at] != '\x1A'; at += 209) {
    const std::string where = "at byte " + std::to_string(at);
    if (table[at] != ' ') {
      reading.problem = "a record " + where + " that begins with byte " +
                        std::to_string(static_cast<unsigned char>(table[at])) + ", not a blank";
      return reading;
    }
    if (table.size() < at + 209) {
      reading.problem = "a record " + where + " that the end of the file cuts";
      return reading;
    }
    const std::string record = table.substr(at, 209);
    reading.records.push_back(record);
    const std::string text = record.substr(199, 10);
    if (text.find_first_not_of(' ') == std::string::npos) {
      reading.memos.emplace_back();
      continue;
    }
    const std::size_t start = 512 * std::stoul(text);
    const std::size_t memoEnd = memo.find("\x1A\x1A", start);
    if (start == 0 || start >= memo.size() || memoEnd == std::string::npos) {
      reading.problem = "the record " + where + " points outside MSG.DBT or to a memo without end";
      return reading;
    }
    reading.memos.push_back(memo.substr(start, memoEnd - start));
  }
  return reading;
}

}  // namespace msgdb

#endif  // TESTING_TEST_ARCHIVE_H_
