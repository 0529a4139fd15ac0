#include "dump/console_output.h"

namespace dump {
namespace {

constexpr std::size_t kWriteBytes = 64 * 1024;

bool IsPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

void ConsoleOutput::AddMessageText(std::string_view cp437) {
  const platform::OutputCharset& charset = console.Charset();
  for (std::size_t index = 0; index < cp437.size();) {
    // Printable ASCII is the same in every character set: it goes on in runs.
    std::size_t end = index;
    while (end < cp437.size() && IsPlainAscii(static_cast<unsigned char>(cp437[end]))) ++end;
    pending.append(cp437, index, end - index);
    if (end == cp437.size()) break;
    pending += charset.OutsideForm(static_cast<unsigned char>(cp437[end]));
    index = end + 1;
  }
  FlushWhenFull();
}

void ConsoleOutput::AddProgramText(std::string_view cp437) {
  const platform::OutputCharset& charset = console.Charset();
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPlainAscii(byte)) {
      pending += c;
    } else {
      pending += charset.ProgramForm(byte);
    }
  }
  FlushWhenFull();
}

void ConsoleOutput::FlushWhenFull() {
  if (pending.size() >= kWriteBytes) Flush();
}

void ConsoleOutput::Flush() {
  if (pending.empty()) return;
  console.Write(pending);
  pending.clear();
}

}  // namespace dump
