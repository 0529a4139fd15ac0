#include "platform/dos_text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "testing/memory_file_system.h"

namespace platform {
namespace {

using Pieces = std::vector<std::string>;

constexpr long kBufferBytes = 256 * 1024;  // the reader's own buffer, which its first read fills

// A file that gives at most `mostBytes` bytes a read, as a pipe may: every byte of a text then falls
// at the edge of a read.
class ShortReadFile : public File {
 public:
  ShortReadFile(std::unique_ptr<File> whole, long most) : file(std::move(whole)), mostBytes(most) {}
  long Read(char* buffer, long count) override { return file->Read(buffer, std::min(count, mostBytes)); }
  long Write(const char* bytes, long count) override { return file->Write(bytes, count); }
  long ReadAt(std::int64_t offset, char* buffer, long count) override { return file->ReadAt(offset, buffer, count); }
  long WriteAt(std::int64_t offset, const char* bytes, long count) override {
    return file->WriteAt(offset, bytes, count);
  }
  std::int64_t Seek(std::int64_t offset, SeekFrom from) override { return file->Seek(offset, from); }
  bool Truncate(std::int64_t length) override { return file->Truncate(length); }
  bool Sync() override { return file->Sync(); }
  bool Close() override { return file->Close(); }
  bool LockExclusive(int waitMs) override { return file->LockExclusive(waitMs); }

 private:
  std::unique_ptr<File> file;
  long mostBytes;
};

// A reader of `contents`, whose file gives at most `readBytes` a read when that is not 0.
std::unique_ptr<DosTextReader> ReaderOf(MemoryFileSystem& files, const std::string& contents, long readBytes) {
  files.SetContents("T", contents);
  std::unique_ptr<File> file = files.Open("T", OpenMode::kRead);
  if (readBytes > 0) file = std::make_unique<ShortReadFile>(std::move(file), readBytes);
  return std::make_unique<DosTextReader>(std::move(file));
}

// The pieces ReadPiece gives with a buffer of `bufferSize` bytes, each with its newline.
Pieces ReadPieces(const std::string& contents, long bufferSize, long readBytes = 0) {
  MemoryFileSystem files;
  std::unique_ptr<DosTextReader> reader = ReaderOf(files, contents, readBytes);
  Pieces pieces;
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
  for (long length; (length = reader->ReadPiece(buffer.data(), bufferSize)) > 0;) {
    EXPECT_EQ('\0', buffer[static_cast<std::size_t>(length)]);
    pieces.emplace_back(buffer.data(), static_cast<std::size_t>(length));
  }
  EXPECT_FALSE(reader->ReadFailed());
  return pieces;
}

// The pieces NextPiece gives, each with '\n' behind it when it ended its line.
Pieces NextPieces(const std::string& contents, long maxCharacters, long readBytes = 0) {
  MemoryFileSystem files;
  std::unique_ptr<DosTextReader> reader = ReaderOf(files, contents, readBytes);
  Pieces pieces;
  std::string_view text;
  bool endsLine = false;
  while (reader->NextPiece(text, endsLine, maxCharacters)) {
    EXPECT_TRUE(endsLine || !text.empty());
    pieces.push_back(std::string(text) + (endsLine ? "\n" : ""));
  }
  EXPECT_FALSE(reader->ReadFailed());
  return pieces;
}

// Both ways of reading give `expected`, whole reads and reads of one and of two bytes alike.
void ExpectPieces(const Pieces& expected, const std::string& contents, long maxCharacters) {
  for (long readBytes : {0L, 1L, 2L}) {
    SCOPED_TRACE(::testing::Message() << "reads of " << (readBytes == 0 ? kBufferBytes : readBytes) << " bytes");
    EXPECT_EQ(expected, NextPieces(contents, maxCharacters, readBytes));
    EXPECT_EQ(expected, ReadPieces(contents, maxCharacters + 1, readBytes));
  }
}

TEST(DosTextReaderTest, ReadsPiecesAsMsDosTextWithEveryCarriageReturnDropped) {
  const struct {
    const char* name;
    std::string contents;
    long maxCharacters;
    Pieces expected;
  } cases[] = {
      {"CR LF ends", "one\r\ntwo\r\n", 89, {"one\n", "two\n"}},
      {"bare LF, last line without one", "one\ntwo", 89, {"one\n", "two"}},
      {"CR CR LF as CR LF", "one\r\r\ntwo\r\r\r\n", 89, {"one\n", "two\n"}},
      {"a lone CR", "a\rb\r\n", 89, {"ab\n"}},
      {"a CR first", "\rab\n", 89, {"ab\n"}},
      {"LF CR", "a\n\rb\n\r", 89, {"a\n", "b\n"}},
      {"a CR last", "ab\r", 89, {"ab"}},
      {"only CRs", "\r\r\r\r", 89, {}},
      {"a CR right before 0x1A", "ab\r\x1A\r\ncd\n", 89, {"ab"}},
      {"CR LF right before 0x1A", "ab\r\n\x1A", 89, {"ab\n"}},
      {"0x1A first", "\x1A\r\n", 89, {}},
      {"CRs take no place in a piece", "a\rb\rc\r\rd\r\n", 3, {"abc", "d\n"}},
      {"long line in pieces", "abcdefgh\n", 3, {"abc", "def", "gh\n"}},
      {"newline alone after a full piece", "abc\n", 3, {"abc", "\n"}},
      {"CR LF after a full piece", "abc\r\n", 3, {"abc", "\n"}},
      {"CR CR LF after a full piece", "abc\r\r\n", 3, {"abc", "\n"}},
      {"a lone CR in a line that fills the piece", "ab\rc\r\nd", 3, {"abc", "\n", "d"}},
      {"a lone CR in a line one short of it", "a\rb\r\n", 3, {"ab\n"}},
      {"pieces of one", "ab\r\n\r\n", 1, {"a", "b", "\n", "\n"}},
      {"zero bytes are characters", std::string("a\0b\r\0\r\n", 7), 89, {std::string("a\0b\0\n", 5)}},
      {"the other bytes from 0x08 to 0x0F are characters",
       "\ta\x08\x0B\x0C\x0E\x0F\r\nb\t\r\n",
       89,
       {"\ta\x08\x0B\x0C\x0E\x0F\n", "b\t\n"}},
      {"a tab before a CR of its own block and of the next",
       std::string(30, 'x') + "\t\r\n" + std::string(31, 'y') + "\t" + std::string(8, 'z') + "\r\n",
       89,
       {std::string(30, 'x') + "\t\n", std::string(31, 'y') + "\t" + std::string(8, 'z') + "\n"}},
      {"empty file", "", 89, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPieces(c.expected, c.contents, c.maxCharacters);
  }
}

TEST(DosTextReaderTest, DropsCarriageReturnsAtTheEdgesOfItsBuffer) {
  // 2621 lines of 100 bytes and 44 bytes more fill the reader's first read; the tail of each case
  // starts `before` bytes ahead of its end.
  static_assert(2621 * 100 + 44 == kBufferBytes);
  const std::string line = std::string(99, 'x') + "\n";
  const struct {
    const char* name;
    long before;
    std::string tail;
    Pieces expected;  // of the tail, after the lines
  } cases[] = {
      {"CR LF across the first read", 1, "\r\nb\n", {std::string(43, 'y') + "\n", "b\n"}},
      {"CR CR LF across it", 1, "\r\r\nb\n", {std::string(43, 'y') + "\n", "b\n"}},
      {"a lone CR last in it", 1, "\rb\n", {std::string(43, 'y') + "b\n"}},
      {"a lone CR first in the next", 0, "\rb\n", {std::string(44, 'y') + "b\n"}},
      {"a CR last in the file", 1, "\r", {std::string(43, 'y')}},
      {"a CR before 0x1A across it", 1, "\r\x1A\n", {std::string(43, 'y')}},
      {"many CRs across it", 3, std::string(5000, '\r') + "b\r\r\n", {std::string(41, 'y') + "b\n"}},
      {"a long line across it with CRs",
       2,
       "a\rb" + std::string(5000, 'c') + "\r\n",
       {std::string(42, 'y') + "ab" + std::string(4096 - 44, 'c'), std::string(5000 - 4096 + 44, 'c') + "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string contents;
    Pieces expected;
    for (int index = 0; index < 2621; ++index) {
      contents += line;
      expected.push_back(line);
    }
    contents += std::string(static_cast<std::size_t>(44 - c.before), 'y') + c.tail;
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(expected, NextPieces(contents, 4096));
    EXPECT_EQ(expected, ReadPieces(contents, 4097));
  }
}

// The pieces of a text as the rules give them, one character at a time.
Pieces ModelPieces(const std::string& contents, long maxCharacters) {
  Pieces pieces;
  std::string piece;
  for (std::size_t index = 0; index < contents.size() && contents[index] != '\x1A'; ++index) {
    const char c = contents[index];
    if (c == '\r') continue;
    piece += c;
    if (c == '\n' || static_cast<long>(piece.size()) == maxCharacters) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The pieces when the whole lines that TakeCrLfLines gives, with fewer than `shorterThan` characters,
// are taken wherever a line begins, each as its piece with '\n' for its CR LF.
Pieces PiecesTakingLinesFrom(DosTextReader& reader, long shorterThan, long maxCharacters) {
  Pieces pieces;
  std::string_view text;
  bool endsLine = true;  // lines are taken only where one begins
  for (;;) {
    const std::string_view lines = endsLine ? reader.TakeCrLfLines(shorterThan, maxCharacters) : std::string_view();
    for (std::size_t start = 0, end; start < lines.size(); start = end + 2) {
      end = lines.find("\r\n", start);
      pieces.push_back(std::string(lines.substr(start, end - start)) + "\n");
    }
    if (!lines.empty()) continue;
    if (!reader.NextPiece(text, endsLine, maxCharacters)) break;
    pieces.push_back(std::string(text) + (endsLine ? "\n" : ""));
  }
  EXPECT_FALSE(reader.ReadFailed());
  return pieces;
}

Pieces PiecesTakingLines(const std::string& contents, long shorterThan, long maxCharacters, long readBytes = 0) {
  MemoryFileSystem files;
  std::unique_ptr<DosTextReader> reader = ReaderOf(files, contents, readBytes);
  return PiecesTakingLinesFrom(*reader, shorterThan, maxCharacters);
}

TEST(DosTextReaderTest, TakesOrdinaryLinesTogetherAsTheyStand) {
  const std::string x62(62, 'x');  // with its CR LF, 64 bytes: a look at 64 bytes ends on its LF
  const std::string x63(63, 'x');  // its CR last of 64 bytes, its LF first of the next
  const std::string lines70 = [] {
    std::string text;
    for (int index = 0; index < 40; ++index) text += std::string(70, static_cast<char>('a' + index % 26)) + "\r\n";
    return text;
  }();
  const struct {
    const char* name;
    std::string text;  // behind a first line "H", which is read as a piece first
    long shorterThan;
    std::string lines;  // what TakeCrLfLines gives then, in pieces of 4000: the file is read to its end
  } cases[] = {
      {"up to a bare LF", "ab\r\ncd\nef\r\n", 10, "ab\r\n"},
      {"up to a lone CR", "ab\r\nc\rd\r\n", 10, "ab\r\n"},
      {"up to CR CR LF", "ab\r\ncd\r\r\n", 10, "ab\r\n"},
      {"not a bare LF first", "\nab\r\n", 10, ""},
      {"empty lines are ordinary", "\r\n\r\nab\r\n", 10, "\r\n\r\nab\r\n"},
      {"shorter than 10 only", "123456789\r\n1234567890\r\nab\r\n", 10, "123456789\r\n"},
      {"up to 0x1A", "ab\r\ncd\r\n\x1A\r\nef\r\n", 10, "ab\r\ncd\r\n"},
      {"not the last line without its line end", "ab\r\ncd", 10, "ab\r\n"},
      {"not a line whose CR is last", "ab\r\ncd\r", 10, "ab\r\n"},
      {"zero bytes are characters", std::string("a\0b\r\n\0\r\n", 8), 10, std::string("a\0b\r\n\0\r\n", 8)},
      {"CR LF at the end of 64 bytes", x62 + "\r\n" + x62 + "\r\nab\r\n", 79, x62 + "\r\n" + x62 + "\r\nab\r\n"},
      {"CR LF across 64 bytes", x63 + "\r\n" + x63 + "\r\nab\r\n", 79, x63 + "\r\n" + x63 + "\r\nab\r\n"},
      {"up to a line of 79", lines70 + std::string(79, '=') + "\r\n" + lines70.substr(0, 360), 79, lines70},
      {"up to a lone CR far on", lines70 + "a\rb\r\n" + lines70.substr(0, 360), 79, lines70},
      {"up to a bare LF far on", lines70 + "ab\n" + lines70.substr(0, 360), 79, lines70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    std::unique_ptr<DosTextReader> reader = ReaderOf(files, "H\r\n" + c.text, 0);
    const long maxCharacters = 4000;
    std::string_view text;
    bool endsLine = false;
    ASSERT_TRUE(reader->NextPiece(text, endsLine, maxCharacters));
    ASSERT_EQ("H", text);
    EXPECT_EQ(c.lines, reader->TakeCrLfLines(c.shorterThan, maxCharacters));
    // Lines taken so wherever one begins leave the pieces of the rules, in pieces of 89 too.
    for (const long pieceCharacters : {maxCharacters, 89L}) {
      EXPECT_EQ(ModelPieces(c.text, pieceCharacters), PiecesTakingLines(c.text, c.shorterThan, pieceCharacters));
    }
  }
}

TEST(DosTextReaderTest, PiecesAcrossRefillsAreThoseOfTheRules) {
  // About 900 KB of lines of every length up to 300, with CR LF, CR CR LF, LF, lone CRs, runs of
  // CRs, zero bytes and the other bytes from 0x08 to 0x0F, so that lines and CRs fall across the reader's own buffer
  // again and again; the second half has a lone CR on most lines, which makes the reader drop them from its buffer.
  std::string contents;
  std::uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  while (contents.size() < 900 * 1024) {
    const std::uint32_t carriageReturns = contents.size() < 450 * 1024 ? 100 : 20;
    const std::size_t length = next() % 300;
    for (std::size_t at = 0; at < length; ++at) {
      const std::uint32_t roll = next() % 1000;
      contents += roll < 1000 / carriageReturns ? std::string(roll == 0 ? 3000 : 1, '\r')
                  : roll < 20                   ? std::string(1, '\0')
                  : roll < 30                   ? std::string(1, "\t\x08\x0B\x0C\x0E\x0F"[roll % 6])
                                                : std::string(1, static_cast<char>('a' + roll % 26));
    }
    const std::uint32_t end = next() % 8;
    contents += end == 0 ? "\n" : end == 1 ? "\r\r\n" : "\r\n";
  }
  contents += "last\r";
  for (long maxCharacters : {2L, 89L, 4096L}) {
    SCOPED_TRACE(::testing::Message() << "pieces of " << maxCharacters);
    const Pieces expected = ModelPieces(contents, maxCharacters);
    EXPECT_TRUE(expected == NextPieces(contents, maxCharacters));
    EXPECT_TRUE(expected == ReadPieces(contents, maxCharacters + 1));
    EXPECT_TRUE(expected == NextPieces(contents, maxCharacters, 1000));
    // Lines taken together between the pieces leave the same pieces.
    if (maxCharacters > 2) {
      EXPECT_TRUE(expected == PiecesTakingLines(contents, maxCharacters - 1, maxCharacters));
      EXPECT_TRUE(expected == PiecesTakingLines(contents, 79, maxCharacters, 1000));
    }
  }
}

TEST(DosTextReaderTest, TellsAReadErrorFromTheEnd) {
  for (const std::string& contents : {std::string(600 * 1024, 'x'), std::string(600 * 1024, '\r')}) {
    SCOPED_TRACE(contents.substr(0, 1) == "x" ? "letters" : "CRs");
    MemoryFileSystem files;
    files.SetContents("T", contents);
    files.FailReadsAfter("T", 300 * 1024);
    DosTextReader reader(files.Open("T", OpenMode::kRead));
    std::vector<char> buffer(1024);
    long total = 0;
    for (long length; (length = reader.ReadPiece(buffer.data(), 1024)) > 0;) total += length;
    EXPECT_TRUE(reader.ReadFailed());
    EXPECT_LE(total, 300 * 1024);
    std::string_view text;
    bool endsLine = false;
    EXPECT_FALSE(reader.NextPiece(text, endsLine, 89));
  }
}

// After going back to the start, the pieces come again as the first time, lines taken together
// alike; the reader goes back only while its buffer holds the text from the file's first byte and
// the file need not be read on to give them.
TEST(DosTextReaderTest, GoesBackToTheStartWhileItsBufferHoldsIt) {
  std::string contents;
  for (int line = 0; contents.size() < 20 * 1024; ++line) {
    contents += std::string(static_cast<std::size_t>(line % 97), static_cast<char>('a' + line % 26));
    contents += line % 5 == 0 ? "\r\r\n" : line % 7 == 0 ? "\n" : "\r\n";
  }
  const Pieces expected = ModelPieces(contents, 89);
  const auto piecesFromStart = [](DosTextReader& reader, std::size_t count) {
    Pieces pieces;
    std::string_view text;
    bool endsLine = false;
    while (pieces.size() < count && reader.NextPiece(text, endsLine, 89)) {
      pieces.push_back(std::string(text) + (endsLine ? "\n" : ""));
    }
    return pieces;
  };
  for (const std::size_t firstCount : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{200}}) {
    SCOPED_TRACE(::testing::Message() << firstCount << " pieces before going back");
    MemoryFileSystem files;
    std::unique_ptr<DosTextReader> reader = ReaderOf(files, contents, 0);
    ASSERT_EQ(Pieces(expected.begin(), expected.begin() + static_cast<long>(firstCount)),
              piecesFromStart(*reader, firstCount));
    ASSERT_TRUE(reader->Rewind());
    EXPECT_TRUE(expected == piecesFromStart(*reader, expected.size() + 1));
  }
  {
    SCOPED_TRACE("lines taken together after going back");
    MemoryFileSystem files;
    std::unique_ptr<DosTextReader> reader = ReaderOf(files, contents, 0);
    (void)piecesFromStart(*reader, 100);
    ASSERT_TRUE(reader->Rewind());
    EXPECT_TRUE(expected == PiecesTakingLinesFrom(*reader, 79, 89));
  }
  {
    SCOPED_TRACE("reads of 1000 bytes: the first bytes have left the buffer");
    MemoryFileSystem files;
    std::unique_ptr<DosTextReader> reader = ReaderOf(files, contents, 1000);
    (void)piecesFromStart(*reader, 300);
    EXPECT_FALSE(reader->Rewind());
    EXPECT_TRUE(Pieces(expected.begin() + 300, expected.end()) == piecesFromStart(*reader, expected.size()));
  }
  {
    SCOPED_TRACE("a file longer than the buffer");
    const std::string longer = std::string(kBufferBytes - 3000, 'x') + "\r\n" + std::string(8000, 'y');
    // Up to `upTo` characters in pieces of 4096, then back to the start if the reader can.
    const auto goesBackAfter = [&longer](long upTo) {
      MemoryFileSystem files;
      std::unique_ptr<DosTextReader> reader = ReaderOf(files, longer, 0);
      std::string_view text;
      bool endsLine = false;
      for (long given = 0; given < upTo && reader->NextPiece(text, endsLine, 4096);) {
        given += static_cast<long>(text.size());
      }
      return reader->Rewind();
    };
    EXPECT_TRUE(goesBackAfter(62 * 4096));   // 8,192 bytes ahead in the buffer
    EXPECT_FALSE(goesBackAfter(63 * 4096));  // 4,096 ahead: the next piece reads the file on
    EXPECT_FALSE(goesBackAfter(64 * 4096));  // read on: the first bytes have left the buffer
  }
  {
    SCOPED_TRACE("after a read error");
    MemoryFileSystem files;
    files.SetContents("T", contents);
    files.FailReadsAfter("T", 0);
    DosTextReader reader(files.Open("T", OpenMode::kRead));
    std::string_view text;
    bool endsLine = false;
    EXPECT_FALSE(reader.NextPiece(text, endsLine, 89));
    EXPECT_FALSE(reader.Rewind());
  }
}

}  // namespace
}  // namespace platform
