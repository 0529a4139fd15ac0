#include "platform/dos_text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/memory_file_system.h"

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
  const struct {
    const char* name;
    std::string contents;
    long bufferSize;
    Lines expected;
  } cases[] = {
      {"CR LF ends", "one\r\ntwo\r\n", 90, {"one\n", "two\n"}},
      {"bare LF", "one\ntwo", 90, {"one\n", "two"}},
      {"CR anywhere dropped", "a\rb\r\r\n", 90, {"ab\n"}},
      {"0x1A ends the text", "one\r\n\x1Atwo\r\n", 90, {"one\n"}},
      {"long line in pieces of n - 1", "abcdefgh\n", 4, {"abc", "def", "gh\n"}},
      {"newline alone after a full piece", "abc\n", 4, {"abc", "\n"}},
      {"zero bytes are characters", std::string("a\0b\n", 4), 90, {std::string("a\0b\n", 4)}},
      {"empty file", "", 90, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Pieces(c.contents, c.bufferSize));
  }
}

TEST(DosTextReaderTest, KeepsLoneCarriageReturnsWhenAsked) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    std::string contents;
    long bufferSize;
    Lines expected;
  } cases[] = {
      {"CR LF still ends a line", "one\r\ntwo\r\n", 90, {"one\n", "two\n"}},
      {"a lone CR is a character", "a\rb\r\r\n", 90, {"a\rb\r\n"}},
      {"a CR at the end", "ab\r", 90, {"ab\r"}},
      {"a kept CR counts toward the piece", "\r\r\r\r\r\n", 4, {"\r\r\r", "\r\n"}},
      {"a CR LF that falls on a full piece", "abc\r\n", 4, {"abc", "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Pieces(c.contents, c.bufferSize, BareCarriageReturns::kKept));
  }
}

TEST(DosTextReaderTest, CarriageReturnAtTheEndOfItsBufferMeetsItsLineFeed) {
  // The reader's own buffer is 64 KiB: the CR of a CR LF is its last byte, the LF the next one's first.
  const std::string first(64 * 1024 - 1, 'x');
  for (const auto mode : {BareCarriageReturns::kDropped, BareCarriageReturns::kKept}) {
    const auto pieces = Pieces(first + "\r\n" + "y\r" + "z", 70 * 1024, mode);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ(first + "\n", pieces[0]);
    EXPECT_EQ(mode == BareCarriageReturns::kKept ? "y\rz" : "yz", pieces[1]);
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

TEST(DosTextReaderTest, CarriesPiecesAcrossItsOwnBuffer) {
  std::string contents;
  for (int line = 0; line < 20000; ++line) contents += "line " + std::to_string(line) + "\r\n";
  const auto pieces = Pieces(contents, 90);
  ASSERT_EQ(20000u, pieces.size());
  EXPECT_EQ("line 12345\n", pieces[12345]);
}

}  // namespace
}  // namespace platform
