#include "dump/console_output.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dump {
namespace {

constexpr std::size_t kWriteBytes = 64 * 1024;

// The high bit of each byte of a word that is no printable ASCII (0x20 to 0x7E), whose forms are
// themselves in every character set: one with its own high bit, one below 0x20, or 0x7F. The
// subtractions' borrows can mark bytes above one that is marked rightly, never below it.
std::uint64_t NotPlainAscii(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHighBits;
  const std::uint64_t deletes = word ^ (0x7F * kOnes);
  const std::uint64_t isDelete = (deletes - kOnes) & ~deletes & kHighBits;
  return (word & kHighBits) | below | isDelete;
}

// How many bytes, from the first in memory, come before the first one marked.
int FirstMarked(std::uint64_t mask) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in memory is the word's lowest");
  return __builtin_ctzll(mask) / 8;
}

// A form that its room holds; a longer one, which no character set has, becomes '?'.
template <typename Form>
Form Roomed(std::string_view form) {
  Form roomed{};
  if (form.size() > sizeof roomed.bytes) form = "?";
  std::memcpy(roomed.bytes, form.data(), form.size());
  roomed.size = form.size();
  return roomed;
}

}  // namespace

ConsoleOutput::ConsoleOutput(platform::Console& output) : console(output) {
  const text::OutputCharset& charset = output.Charset();
  for (int byte = 0; byte < 256; ++byte) {
    messageForms[byte] = Roomed<Form>(charset.OutsideForm(static_cast<unsigned char>(byte)));
    programForms[byte] = Roomed<Form>(charset.ProgramForm(static_cast<unsigned char>(byte)));
  }
  // Room for a text of kWriteBytes bytes in the longest forms, behind less than kWriteBytes
  // gathered, and for the last form's whole room or word.
  constexpr std::size_t kFormRoom = sizeof(Form::bytes);
  buffer.reset(new char[kWriteBytes + kWriteBytes * kFormRoom + kFormRoom]);
}

void ConsoleOutput::Add(std::string_view cp437, const Forms& forms) {
  // A long text goes on in parts, each of which fits behind what is gathered.
  while (cp437.size() > kWriteBytes) {
    Add(cp437.substr(0, kWriteBytes), forms);
    cp437.remove_prefix(kWriteBytes);
  }
  char* out = buffer.get() + length;
  const char* in = cp437.data();
  const char* const end = in + cp437.size();
  // Eight bytes at a time while they are plain ASCII: the steps do not wait for the bytes, so that
  // the processor runs ahead. A word with another byte goes out up to it, and that byte by its form.
  constexpr auto kWordBytes = static_cast<std::ptrdiff_t>(sizeof(std::uint64_t));
  while (end - in >= kWordBytes) {
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    std::memcpy(out, in, sizeof word);
    const std::uint64_t mask = NotPlainAscii(word);
    if (mask == 0) {
      in += kWordBytes;
      out += kWordBytes;
      continue;
    }
    const int plain = FirstMarked(mask);
    in += plain;
    out += plain;
    const Form& form = forms[static_cast<unsigned char>(*in++)];
    std::memcpy(out, form.bytes, sizeof form.bytes);
    out += form.size;
  }
  while (in < end) {
    const Form& form = forms[static_cast<unsigned char>(*in++)];
    std::memcpy(out, form.bytes, sizeof form.bytes);
    out += form.size;
  }
  length = static_cast<std::size_t>(out - buffer.get());
  if (length >= kWriteBytes) Flush();
}

void ConsoleOutput::AddMessageLine(std::string_view cp437) {
  Add(cp437, messageForms);
  buffer[length++] = '\n';
  if (length >= kWriteBytes) Flush();
}

void ConsoleOutput::AddBytes(std::string_view bytes) {
  if (length + bytes.size() > kWriteBytes) Flush();
  if (bytes.size() >= kWriteBytes) {
    console.Write(bytes);  // a long text goes on at once, rather than through the buffer
    return;
  }
  std::memcpy(buffer.get() + length, bytes.data(), bytes.size());
  length += bytes.size();
}

void ConsoleOutput::Flush() {
  if (length == 0) return;
  console.Write(std::string_view(buffer.get(), length));
  length = 0;
}

}  // namespace dump
