#include "platform/dos_text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/memory_file_system.h"

namespace platform {
namespace {

std::vector<std::string> Pieces(const std::string& contents, long bufferSize) {
  MemoryFileSystem files;
  files.SetContents("T", contents);
  DosTextReader reader(files.Open("T", OpenMode::kRead));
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

TEST(DosTextReaderTest, CarriesPiecesAcrossItsOwnBuffer) {
  std::string contents;
  for (int line = 0; line < 20000; ++line) contents += "line " + std::to_string(line) + "\r\n";
  const auto pieces = Pieces(contents, 90);
  ASSERT_EQ(20000u, pieces.size());
  EXPECT_EQ("line 12345\n", pieces[12345]);
}

}  // namespace
}  // namespace platform
