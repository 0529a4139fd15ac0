#include "dump/console_output.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dump {
namespace {

constexpr std::size_t kBlockBytes = 16;
static_assert(ConsoleOutput::kReadAhead >= kBlockBytes, "a text is looked at a block at a time");

// Sixteen bytes of text, and a bit for each of them (the first in memory the lowest) that is set
// when the byte is no printable ASCII (0x20 to 0x7E), whose forms are themselves in every character
// set: a byte of 0x80 and up, below 0x20, or 0x7F.
#if defined(__SSE2__)
using Block = __m128i;

Block LoadBlock(const char* in) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)); }
void StoreBlock(char* out, Block block) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block); }

// Adding one moves the others, and only them, onto the signed bytes below 33: 0x7F to 0xFF onto
// -128 to 0, and 0x00 to 0x1F onto 1 to 32. One compare flags them.
unsigned NotPlainAscii(Block block) {
  const __m128i moved = _mm_add_epi8(block, _mm_set1_epi8(1));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(moved, _mm_set1_epi8(33))));
}
#else
struct Block {
  std::uint64_t words[2];
};

Block LoadBlock(const char* in) {
  Block block;
  std::memcpy(block.words, in, sizeof block.words);
  return block;
}
void StoreBlock(char* out, Block block) { std::memcpy(out, block.words, sizeof block.words); }

// The high bit of each byte of the word that is no printable ASCII. The subtractions' borrows can
// mark bytes above one that is marked rightly, never below it: such a byte is plain, and its form
// is itself, so that it costs a look up and changes no byte.
std::uint64_t NotPlainAsciiBits(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHighBits;
  const std::uint64_t deletes = word ^ (0x7F * kOnes);
  const std::uint64_t isDelete = (deletes - kOnes) & ~deletes & kHighBits;
  return (word & kHighBits) | below | isDelete;
}

// The high bits of the bytes gathered into the low eight bits, the first byte's lowest.
unsigned GatherHighBits(std::uint64_t bits) {
  return static_cast<unsigned>((((bits >> 7) * 0x0102040810204080u) >> 56) & 0xFFu);
}

unsigned NotPlainAscii(Block block) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in memory is the word's lowest");
  return GatherHighBits(NotPlainAsciiBits(block.words[0])) | GatherHighBits(NotPlainAsciiBits(block.words[1])) << 8;
}
#endif

// Puts the forms of the block's bytes flagged in `others` in their places, the block being copied
// to `out` already, and moves its later bytes behind each: `out` is then where the block would
// begin for them to be in place, and a form of `size` bytes moves it by size - 1. Gives that place.
template <typename Forms>
char* PutForms(const char* in, char* out, unsigned others, const Forms& forms) {
  for (; others != 0; others &= others - 1) {
    const auto other = static_cast<unsigned>(__builtin_ctz(others));
    const auto& form = forms[static_cast<unsigned char>(in[other])];
    std::memcpy(out + other, &form, sizeof form);  // its size along, written over by what follows
    out += form.size - 1;
    StoreBlock(out + other + 1, LoadBlock(in + other + 1));
  }
  return out;
}

// Converts the text from `in` to `end` into its forms at `out`, and gives the end of what it wrote.
// Reads up to kBlockBytes bytes past `end`, and may write up to sixteen past what it gives. Each
// block is copied whole, and its other bytes are flagged with one compare.
template <typename Forms>
char* ConvertReadingAhead(const char* in, const char* const end, char* out, const Forms& forms) {
  const auto size = static_cast<std::size_t>(end - in);
  const char* const lastBlock = in + (size > 0 ? (size - 1) / kBlockBytes * kBlockBytes : 0);
  for (; in != lastBlock; in += kBlockBytes, out += kBlockBytes) {
    const Block block = LoadBlock(in);
    StoreBlock(out, block);
    const unsigned others = NotPlainAscii(block);
    if (others != 0) out = PutForms(in, out, others, forms);
  }
  // The last block, of up to kBlockBytes bytes: what lies past the end is not looked at.
  const Block block = LoadBlock(in);
  StoreBlock(out, block);
  const auto left = static_cast<std::size_t>(end - in);
  static_assert(kBlockBytes < 32, "a block's bits and the one past them fit in an unsigned");
  const unsigned others = NotPlainAscii(block) & ((1u << left) - 1);
  return PutForms(in, out, others, forms) + left;
}

// The same, reading nothing past `end`: whole blocks in place, and the last few bytes one by one.
template <typename Forms>
char* Convert(const char* in, const char* const end, char* out, const Forms& forms) {
  while (static_cast<std::size_t>(end - in) >= kBlockBytes) {
    const Block block = LoadBlock(in);
    StoreBlock(out, block);
    const unsigned stops = NotPlainAscii(block);
    if (stops == 0) {
      in += kBlockBytes;
      out += kBlockBytes;
      continue;
    }
    const int plain = __builtin_ctz(stops);
    in += plain;
    out += plain;
    const auto& form = forms[static_cast<unsigned char>(*in++)];
    std::memcpy(out, &form, sizeof form);
    out += form.size;
  }
  while (in < end) {
    const auto& form = forms[static_cast<unsigned char>(*in++)];
    std::memcpy(out, &form, sizeof form);
    out += form.size;
  }
  return out;
}

// A form that its room holds; a longer one, which no character set has, becomes '?'.
template <typename Form>
Form Roomed(std::string_view form) {
  Form roomed{};
  if (form.size() > sizeof roomed.bytes) form = "?";
  std::memcpy(roomed.bytes, form.data(), form.size());
  roomed.size = static_cast<unsigned char>(form.size());
  return roomed;
}

}  // namespace

ConsoleOutput::ConsoleOutput(platform::Console& output) : console(output) {
  const text::OutputCharset& charset = output.Charset();
  for (int byte = 0; byte < 256; ++byte) {
    messageForms[byte] = Roomed<Form>(charset.OutsideForm(static_cast<unsigned char>(byte)));
    programForms[byte] = Roomed<Form>(charset.ProgramForm(static_cast<unsigned char>(byte)));
  }
  static_assert(sizeof(Form) == kBlockBytes, "a form is copied as a block is");
  MakeRoom();
}

void ConsoleOutput::MakeRoom() {
  // Room for a text of kWriteBytes bytes in the longest forms, behind less than writeBytes
  // gathered, and for the last form's whole room or block.
  constexpr std::size_t kLongestForm = sizeof(Form::bytes);
  buffer.reset(new char[writeBytes + kWriteBytes * kLongestForm + kBlockBytes]);
}

void ConsoleOutput::HoldLines(std::size_t lines, std::size_t lineBytes) {
  assert(length == 0);
  std::size_t longest = 1;
  for (const Form& form : messageForms) longest = std::max<std::size_t>(longest, form.size);
  writeBytes = std::max(kWriteBytes, lines * (lineBytes * longest + 1) + 1);
  MakeRoom();
}

void ConsoleOutput::Add(std::string_view cp437, const Forms& forms) {
  // A long text goes on in parts, each of which fits behind what is gathered.
  while (cp437.size() > kWriteBytes) {
    Add(cp437.substr(0, kWriteBytes), forms);
    cp437.remove_prefix(kWriteBytes);
  }
  const char* out = Convert(cp437.data(), cp437.data() + cp437.size(), buffer.get() + length, forms);
  length = static_cast<std::size_t>(out - buffer.get());
  if (length >= writeBytes) Flush();
}

void ConsoleOutput::AddMessageLine(std::string_view cp437) {
  Add(cp437, messageForms);
  EndLine();
}

void ConsoleOutput::AddMessageLineInRoom(std::string_view cp437) {
  assert(cp437.size() <= kWriteBytes);
  char* out = ConvertReadingAhead(cp437.data(), cp437.data() + cp437.size(), buffer.get() + length, messageForms);
  *out++ = '\n';
  length = static_cast<std::size_t>(out - buffer.get());
  if (length >= writeBytes) Flush();
}

void ConsoleOutput::EndLine() {
  buffer[length++] = '\n';
  if (length >= writeBytes) Flush();
}

void ConsoleOutput::AddBytes(std::string_view bytes) {
  if (length + bytes.size() > writeBytes) Flush();
  if (bytes.size() >= writeBytes) {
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
