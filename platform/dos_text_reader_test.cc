#include "platform/dos_text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/memory_file_system.h"

namespace platform {
namespace {

std::vector<std::string> Pieces(const std::string& contents, long bufferSize,
                                BareCarriageReturns bareCarriageReturns = BareCarriageReturns::kDropped) {
  MemoryFileSystem files;
  files.SetContents("T", contents);
  DosTextReader reader(files.Open("T", OpenMode::kRead), bareCarriageReturns);
  std::vector<std::string> pieces;
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
  for (long length; (length = reader.ReadPiece(buffer.data(), bufferSize)) > 0;) {
    EXPECT_EQ('\0', buffer[static_cast<std::size_t>(length)]);
    pieces.emplace_back(buffer.data(), static_cast<std::size_t>(length));
  }
  return pieces;
}

TEST(DosTextReaderTest, ReadsPiecesAsMsDosText) {
  using Lines = std::vector<std::string>;
  constexpr auto kDropped = BareCarriageReturns::kDropped;
  constexpr auto kKept = BareCarriageReturns::kKept;
  const struct {
    const char* name;
    std::string contents;
    long bufferSize;
    BareCarriageReturns bare;
    Lines expected;
  } cases[] = {
      {"CR LF ends", "one\r\ntwo\r\n", 90, kDropped, {"one\n", "two\n"}},
      {"bare LF", "one\ntwo", 90, kDropped, {"one\n", "two"}},
      {"CR anywhere dropped", "a\rb\r\r\n", 90, kDropped, {"ab\n"}},
      {"0x1A ends the text", "one\r\n\x1Atwo\r\n", 90, kDropped, {"one\n"}},
      {"long line in pieces of n - 1", "abcdefgh\n", 4, kDropped, {"abc", "def", "gh\n"}},
      {"newline alone after a full piece", "abc\n", 4, kDropped, {"abc", "\n"}},
      {"zero bytes are characters", std::string("a\0b\n", 4), 90, kDropped, {std::string("a\0b\n", 4)}},
      {"empty file", "", 90, kDropped, {}},
      {"kept: CR LF still ends a line", "one\r\ntwo\r\n", 90, kKept, {"one\n", "two\n"}},
      {"kept: a lone CR is a character", "a\rb\r\r\n", 90, kKept, {"a\rb\r\n"}},
      {"kept: a CR at the end", "ab\r", 90, kKept, {"ab\r"}},
      {"kept: a CR counts toward the piece", "\r\r\r\r\r\n", 4, kKept, {"\r\r\r", "\r\n"}},
      {"kept: a CR LF that falls on a full piece", "abc\r\n", 4, kKept, {"abc", "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Pieces(c.contents, c.bufferSize, c.bare));
  }
}

// The pieces of a text as the rules give them, one character at a time.
std::vector<std::string> ModelPieces(const std::string& contents, long bufferSize, BareCarriageReturns bare) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t index = 0; index < contents.size() && contents[index] != '\x1A'; ++index) {
    const char c = contents[index];
    if (c == '\r' && index + 1 < contents.size() && contents[index + 1] == '\n') continue;  // CR LF: the LF ends
    if (c == '\r' && bare == BareCarriageReturns::kDropped) continue;
    piece += c;
    if (c == '\n' || static_cast<long>(piece.size()) == bufferSize - 1) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

TEST(DosTextReaderTest, PiecesAcrossItsOwnBufferAreThoseOfTheRules) {
  // About 600 KB of lines of every length up to 300, with CR LF, LF, lone CRs and zero bytes, so that
  // lines and CR LF pairs fall across the reader's own buffer again and again.
  std::string contents;
  std::uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  while (contents.size() < 600 * 1024) {
    const std::size_t length = (next() >> 8) % 300;
    for (std::size_t at = 0; at < length; ++at) {
      const std::uint32_t roll = (next() >> 8) % 100;
      contents += roll == 0 ? '\r' : roll == 1 ? '\0' : static_cast<char>('a' + roll % 26);
    }
    contents += (next() >> 8) % 4 == 0 ? "\n" : "\r\n";
  }
  contents += "last\r";
  for (const auto bare : {BareCarriageReturns::kDropped, BareCarriageReturns::kKept}) {
    for (long bufferSize : {3L, 90L, 4097L}) {
      SCOPED_TRACE(::testing::Message() << "pieces of " << bufferSize - 1
                                        << (bare == BareCarriageReturns::kKept ? ", CRs kept" : ""));
      EXPECT_TRUE(ModelPieces(contents, bufferSize, bare) == Pieces(contents, bufferSize, bare));
    }
  }
}

TEST(DosTextReaderTest, TellsAReadErrorFromTheEnd) {
  MemoryFileSystem files;
  files.SetContents("T", std::string(100 * 1024, 'x'));
  files.FailReadsAfter("T", 70 * 1024);
  DosTextReader reader(files.Open("T", OpenMode::kRead));
  std::vector<char> buffer(1024);
  long total = 0;
  for (long length; (length = reader.ReadPiece(buffer.data(), 1024)) > 0;) total += length;
  EXPECT_TRUE(reader.ReadFailed());
  EXPECT_LE(total, 70 * 1024);
}

}  // namespace
}  // namespace platform
