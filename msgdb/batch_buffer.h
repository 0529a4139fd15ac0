#ifndef MSGDB_BATCH_BUFFER_H_
#define MSGDB_BATCH_BUFFER_H_

#include <cstring>
#include <memory>
#include <string_view>

namespace msgdb {

// Bytes gathered for one write: memos or records of a batch. It keeps its room when emptied, so
// that the buffers of a run are allocated once; appending is a copy and no more, since a batch takes
// every line of every body of an import.
class BatchBuffer {
 public:
  std::string_view View() const { return std::string_view(bytes.get(), length); }
  std::size_t Size() const { return length; }
  bool IsEmpty() const { return length == 0; }
  void Clear() { length = 0; }

  // Makes room for `count` bytes in all.
  void Reserve(std::size_t count) {
    if (count <= room) return;
    std::unique_ptr<char[]> larger(new char[count]);
    if (length > 0) std::memcpy(larger.get(), bytes.get(), length);
    bytes = std::move(larger);
    room = count;
  }
  void Append(std::string_view text) {
    if (length + text.size() > room) Reserve(2 * (length + text.size()));
    if (!text.empty()) std::memcpy(bytes.get() + length, text.data(), text.size());
    length += text.size();
  }
  // The text and CR LF behind it.
  void AppendLine(std::string_view text) {
    if (length + text.size() + 2 > room) Reserve(2 * (length + text.size() + 2));
    if (!text.empty()) std::memcpy(bytes.get() + length, text.data(), text.size());
    length += text.size();
    bytes[length++] = '\r';
    bytes[length++] = '\n';
  }
  void AppendZeros(std::size_t count) {
    if (count == 0) return;
    if (length + count > room) Reserve(2 * (length + count));
    std::memset(bytes.get() + length, 0, count);
    length += count;
  }

 private:
  std::unique_ptr<char[]> bytes;
  std::size_t length = 0;
  std::size_t room = 0;
};

}  // namespace msgdb

#endif  // MSGDB_BATCH_BUFFER_H_
