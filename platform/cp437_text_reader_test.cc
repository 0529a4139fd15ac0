#include "platform/cp437_text_reader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_text_reader.h"
#include "testing/memory_file_system.h"
#include "text/cp437.h"

namespace platform {
namespace {

using Pieces = std::vector<std::string>;

constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr std::size_t kLookAhead = Cp437TextReader::kLookAheadBytes;

// The top line of the exports here: 80 characters, the first and the last both ─ (0xC4), both ═
// (0xCD) or both '=', and a blank at 78 (counted from 0).
bool IsTopLine(std::string_view line) {
  return line.size() == 80 && line.front() == line.back() &&
         (line.front() == '\xC4' || line.front() == '\xCD' || line.front() == '=') && line[78] == ' ';
}

// A top line in CP437, without its line end: line characters, the area with a blank on each side
// ending at 78, one line character.
std::string TopLine(const std::string& area, char line = '\xCD') {
  std::string text(80, line);
  text.replace(78 - area.size() - 1, area.size() + 2, " " + area + " ");
  return text;
}

// A text in CP437 as it is written in UTF-8: every byte from 0x80 on as the character it shows; the
// bytes below stay as they are, line ends and 0x1A with them.
std::string Utf8Twin(std::string_view cp437) {
  std::string utf8;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    utf8 += byte < 0x80 ? std::string(1, c) : std::string(text::Cp437ToUtf8(byte));
  }
  return utf8;
}

// Every piece a reader gives through `next`, each with '\n' behind it when it ended its line.
template <typename Next>
Pieces Collect(Next next) {
  Pieces pieces;
  std::string_view text;
  bool endsLine = false;
  while (next(text, endsLine)) pieces.push_back(std::string(text) + (endsLine ? "\n" : ""));
  return pieces;
}

struct Reading {
  Pieces pieces;
  bool isUtf8 = false;
  bool readFailed = false;
};

// What a Cp437TextReader gives of `contents`; with `failReadsAfter`, reads fail after that many bytes.
Reading Read(const std::string& contents, long pieceCharacters = 89, TopLineTest topLineTest = IsTopLine,
             long failReadsAfter = -1) {
  MemoryFileSystem files;
  files.SetContents("text", contents);
  if (failReadsAfter >= 0) files.FailReadsAfter("text", failReadsAfter);
  Cp437TextReader reader(files.Open("text", OpenMode::kRead), pieceCharacters, topLineTest);
  Reading reading;
  reading.pieces = Collect([&](std::string_view& text, bool& endsLine) { return reader.NextPiece(text, endsLine); });
  for (const std::string& piece : reading.pieces) {
    EXPECT_LE(piece.size() - (piece.back() == '\n' ? 1 : 0), static_cast<std::size_t>(pieceCharacters));
  }
  reading.isUtf8 = reader.IsUtf8();
  reading.readFailed = reader.ReadFailed();
  EXPECT_TRUE(reader.Close());
  return reading;
}

// The pieces of the same bytes read as CP437 text, as a DosTextReader gives them.
Pieces ReadAsCp437(const std::string& contents, long pieceCharacters = 89) {
  MemoryFileSystem files;
  files.SetContents("text", contents);
  DosTextReader reader(files.Open("text", OpenMode::kRead));
  return Collect(
      [&](std::string_view& text, bool& endsLine) { return reader.NextPiece(text, endsLine, pieceCharacters); });
}

std::string Joined(const Pieces& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

TEST(Cp437TextReaderTest, DecidesTheCharacterSetFromTheLookAhead) {
  const std::string box = TopLine("ESPA\xA5OL");  // ESPAÑOL
  const std::string lightBox = TopLine("X", '\xC4');
  const std::string equals = TopLine("X", '=');
  std::string boxLastOfLongLine = std::string(89, '\xC4') + box;
  std::string noBlank = box;
  noBlank[78] = 'x';
  std::string mixed = box;
  mixed[79] = '\xC4';
  std::string listing;  // ASCII lines up to the end of the look-ahead
  while (listing.size() < kLookAhead) listing += "Listado de mensajes del area\n";
  // Behind the top line and its line end, as many letters as put the next byte last in the look-ahead.
  const std::string toTheLimit(kLookAhead - 82, 'a');
  const struct {
    const char* name;
    std::string contents;
    bool hasTest;
    bool isUtf8;
    std::string text;  // the pieces joined, in CP437
  } cases[] = {
      {"a mark", std::string(kBom) + "Mu\xC3\xB1oz\r\n", true, true, "Mu\xA4oz\n"},
      {"a mark alone", kBom, true, true, ""},
      {"a mark before a CP437 top line", kBom + lightBox + "\n", true, true, std::string(76, '?') + " X ?\n"},
      {"a mark, no test", std::string(kBom) + "\xC3\xB1", false, true, "\xA4"},
      {"a mark after the start", "x\n" + std::string(kBom) + "\xC3\xB1\n", true, false, "x\n\xEF\xBB\xBF\xC3\xB1\n"},
      {"a box top line in CP437", box + "\r\n" + Utf8Twin(box) + "\r\nMu\xC3\xB1oz\r\n", true, false,
       box + "\n" + Utf8Twin(box) + "\nMu\xC3\xB1oz\n"},
      {"a box top line in UTF-8", Utf8Twin(box) + "\nMu\xC3\xB1oz\n", true, true, box + "\nMu\xA4oz\n"},
      {"text before the top line in UTF-8", "Listado\n  \n" + Utf8Twin(lightBox) + "\n\xC3\xB1\n", true, true,
       "Listado\n  \n" + lightBox + "\n\xA4\n"},
      {"a CP437 top line after one in UTF-8", Utf8Twin(lightBox) + "\n" + box + "\n", true, true,
       lightBox + "\n" + std::string(70, '?') + " ESPA?OL ?\n"},
      {"an '=' top line, UTF-8 accents further on", equals + "\n" + listing.substr(0, 30000) + "\xC3\xA1rea\n", true,
       true, equals + "\n" + listing.substr(0, 30000) + "\xA0rea\n"},
      {"an '=' top line, CP437 accents further on", equals + "\n" + listing.substr(0, 30000) + "\xA0rea\n", true, false,
       equals + "\n" + listing.substr(0, 30000) + "\xA0rea\n"},
      {"an '=' top line, UTF-8 accents, then a CP437 one", equals + "\n\xC3\xA1rea \xA0rea\n", true, false,
       equals + "\n\xC3\xA1rea \xA0rea\n"},
      {"an '=' top line, all ASCII", equals + "\nArea\n", true, false, equals + "\nArea\n"},
      {"an '=' top line, UTF-8 accents past the look-ahead", equals + "\n" + listing + "\xC3\xA1\n", true, false,
       equals + "\n" + listing + "\xC3\xA1\n"},
      {"the look-ahead ends inside a character", equals + "\n" + toTheLimit + "\xC3\xA1\n", true, true,
       equals + "\n" + toTheLimit + "\xA0\n"},
      {"the look-ahead ends inside a broken character", equals + "\n" + toTheLimit + "\xC3Z\n", true, true,
       equals + "\n" + toTheLimit + "?Z\n"},
      {"no top line", "Mu\xC3\xB1oz\n\xE2\x94\x80\n", true, false, "Mu\xC3\xB1oz\n\xE2\x94\x80\n"},
      {"a top line past the look-ahead", listing + Utf8Twin(box) + "\n\xC3\xB1\n", true, false,
       listing + Utf8Twin(box) + "\n\xC3\xB1\n"},
      {"a top line as the last piece of a long line", Utf8Twin(boxLastOfLongLine) + "\n", true, false,
       Utf8Twin(boxLastOfLongLine) + "\n"},
      {"a look-alike without the blank at 78", Utf8Twin(noBlank) + "\n\xC3\xB1\n", true, false,
       Utf8Twin(noBlank) + "\n\xC3\xB1\n"},
      {"a look-alike with two line characters", Utf8Twin(mixed) + "\n\xC3\xB1\n", true, false,
       Utf8Twin(mixed) + "\n\xC3\xB1\n"},
      {"a top line without its line end", Utf8Twin(box), true, false, Utf8Twin(box)},
      {"a top line past 0x1A", "Mu\xC3\xB1oz\x1A" + Utf8Twin(box) + "\n", true, false, "Mu\xC3\xB1oz"},
      {"a top line in UTF-8 with CR CR LF", Utf8Twin(box) + "\r\r\nMu\xC3\r\xB1oz\r\n", true, true,
       box + "\nMu\xA4oz\n"},
      {"empty", "", true, false, ""},
      {"no test: UTF-8 accents", "Mu\xC3\xB1oz\r\n\xE2\x95\x90\n", false, true, "Mu\xA4oz\n\xCD\n"},
      {"no test: a UTF-8 top line is text", Utf8Twin(box) + "\n", false, true, box + "\n"},
      {"no test: ASCII", "Munoz\r\n", false, false, "Munoz\n"},
      {"no test: CP437 accents", "Mu\xA4oz \xA0\n", false, false, "Mu\xA4oz \xA0\n"},
      {"no test: UTF-8, then a CP437 accent", "Mu\xC3\xB1oz \xA0\n", false, false, "Mu\xC3\xB1oz \xA0\n"},
      {"no test: a CP437 accent past the look-ahead", "\xC3\xB1" + listing + "\xA0\n", false, true,
       "\xA4" + listing + "?\n"},
      {"no test: a mark after the start", "x\n" + std::string(kBom) + "\xC3\xB1\n", false, true, "x\n?\xA4\n"},
      {"no test: a character cut by the end of the text", "ab\xC3", false, true, "ab?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = Read(c.contents, 89, c.hasTest ? IsTopLine : nullptr);
    EXPECT_EQ(c.isUtf8, reading.isUtf8);
    EXPECT_EQ(c.text, Joined(reading.pieces));
  }
}

TEST(Cp437TextReaderTest, ConvertsUtf8LinesToCp437) {
  const struct {
    const char* name;
    std::string utf8;
    Pieces pieces;
  } cases[] = {
      {"letters and lines", "Mu\xC3\xB1oz \xE2\x94\x80\xE2\x95\x90\n", {"Mu\xA4oz \xC4\xCD\n"}},
      {"characters CP437 lacks", "5 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\xB0\n", {"5 ? ? ?\n"}},
      {"glyphs of control bytes", "\xE2\x98\xBA \xE2\x99\xAA\n", {"\x01 \x0D\n"}},
      {"glyphs of the line end and the text end", "x\xE2\x97\x99y\xE2\x86\x92z\n", {"x?y?z\n"}},
      {"stray continuation byte", "x\x80y\n", {"x?y\n"}},
      {"lead byte before ASCII", "\xC3Z\n", {"?Z\n"}},
      {"character cut by the line end", "a\xE2\x94\r\nb\n", {"a??\n", "b\n"}},
      {"character cut by the end of the file", "a\xE2\x94", {"a??"}},
      {"character cut by 0x1A", "a\xE2\x94\x1A\x80\n", {"a??"}},
      {"a CR inside a character", "\xE2\r\x94\r\r\x80\n", {"\xC4\n"}},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF\n", {"?????\n"}},
      {"surrogate", "\xED\xA0\x80\n", {"???\n"}},
      {"past U+10FFFF, and bytes that begin nothing", "\xF4\x90\x80\x80\xFE\xFF\n", {"??????\n"}},
      {"a mark inside the text", "x\xEF\xBB\xBFy\n", {"x?y\n"}},
      {"line ends and lone CRs", "a\r\nb\rc\r\r\n\n", {"a\n", "bc\n", "\n"}},
      {"zero bytes", std::string("a\0\xC3\xB1\0\n", 6), {std::string("a\0\xA4\0\n", 5)}},
      {"0x1A ends the text", "a\n\x1A\xC3\xB1\n", {"a\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pieces, Read(kBom + c.utf8).pieces);
  }
  // Pieces count CP437 characters, not bytes; the newline takes a place in a piece.
  std::string eightyNine;
  for (int index = 0; index < 89; ++index) eightyNine += "\xC3\xB1";  // ñ
  EXPECT_EQ((Pieces{std::string(89, '\xA4'), "\n"}), Read(kBom + eightyNine + "\n").pieces);
  EXPECT_EQ((Pieces{std::string(89, '\xA4'), "\xA4x\n"}), Read(kBom + eightyNine + "\xC3\xB1x\n").pieces);
}

TEST(Cp437TextReaderTest, CutsPiecesOfEverySizeAsADosTextReaderDoes) {
  // Lines around the sizes of the pieces, and one longer than the look-ahead, so that the look-ahead
  // ends inside a line; ─ (0xC4) takes three bytes in UTF-8, so runs cut characters too.
  std::string cp437 = TopLine("X", '\xC4') + "\r\n";
  for (std::size_t length : {0, 1, 88, 89, 90, 4093, 4094, 4095, 4096, 4097, 70000, 3}) {
    cp437 += std::string(length, length % 2 == 0 ? '\xC4' : 'a') + "\r\n";
  }
  cp437 += "\xC4";
  const struct {
    long pieceCharacters;
    std::size_t topLinePieces;  // the top line and its newline take these
    Pieces nextPieces;          // and these follow them
  } cases[] = {
      {1, 81, {"\n", "a", "\n", "\xC4"}},
      {89, 1, {"\n", "a\n", std::string(88, '\xC4') + "\n", std::string(89, 'a'), "\n", std::string(89, '\xC4')}},
      {4094, 1, {"\n", "a\n", std::string(88, '\xC4') + "\n", std::string(89, 'a') + "\n"}},
      {4096, 1, {"\n", "a\n", std::string(88, '\xC4') + "\n", std::string(89, 'a') + "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pieces of " << c.pieceCharacters);
    const Pieces expected = ReadAsCp437(cp437, c.pieceCharacters);
    ASSERT_LE(c.topLinePieces + c.nextPieces.size(), expected.size());
    const auto next = expected.begin() + static_cast<long>(c.topLinePieces);
    EXPECT_EQ(c.nextPieces, Pieces(next, next + static_cast<long>(c.nextPieces.size())));
    EXPECT_EQ(expected, Read(cp437, c.pieceCharacters).pieces);
    EXPECT_EQ(expected, Read(kBom + Utf8Twin(cp437), c.pieceCharacters).pieces);
    EXPECT_EQ(expected, Read(Utf8Twin(cp437), c.pieceCharacters).pieces);
  }
}

// Random texts made of the pieces of real exports: read as CP437, each gives the pieces a
// DosTextReader gives; written in UTF-8, it gives the same pieces again. Long lines and a long text
// before the first top line make the look-ahead end anywhere, and characters fall across the reads.
TEST(Cp437TextReaderTest, Utf8TwinGivesThePiecesOfTheCp437Text) {
  const std::string parts[] = {TopLine("NOTICIAS"),
                               TopLine("", '\xC4'),
                               "  De  : Juan P\x82rez                           2:341/14            05 Ene 94",
                               "\xDA\xC4\xC4\xBF \xB0\xB1\xB2 \xE1\xE2\xE3 \xFF",
                               std::string(100, '\xCD'),
                               std::string(3000, '\xA4'),
                               std::string(4095, 'a'),
                               std::string("\0\r", 2),
                               "\r"};
  auto lineEnd = [](std::uint32_t roll) { return roll == 0 ? "\x1A" : roll < 6 ? "" : roll % 2 ? "\r\n" : "\n"; };
  std::uint32_t seed = 12;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int round = 0; round < 200; ++round) {
    std::string cp437;
    if (round % 10 == 0) {
      while (cp437.size() < kLookAhead - 2000 + static_cast<std::size_t>(round) * 40) cp437 += "Listado\r\n";
    }
    const int count = static_cast<int>(next() % 30);
    for (int index = 0; index < count; ++index) {
      cp437 += next() % 4 == 0 ? std::string(1, static_cast<char>(next())) : parts[next() % std::size(parts)];
      cp437 += lineEnd(next() % 40);
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << cp437.size() << " bytes");
    const Pieces expected = ReadAsCp437(cp437);
    ASSERT_EQ(expected, Read(cp437).pieces);
    ASSERT_EQ(expected, Read(kBom + Utf8Twin(cp437)).pieces);
  }
}

TEST(Cp437TextReaderTest, ReadErrorEndsThePiecesOfBothCharacterSets) {
  std::string cp437;
  while (cp437.size() < 300 * 1024) cp437 += TopLine("X") + "\r\nMu\xA4oz " + std::string(200, '\xC4') + "\r\n";
  for (const std::string& contents : {cp437, kBom + Utf8Twin(cp437), Utf8Twin(cp437)}) {
    SCOPED_TRACE(contents.substr(0, 3));
    const Reading whole = Read(contents);
    EXPECT_FALSE(whole.readFailed);
    const Reading cut = Read(contents, 89, IsTopLine, 200 * 1024);
    EXPECT_TRUE(cut.readFailed);
    ASSERT_LT(cut.pieces.size(), whole.pieces.size());
    EXPECT_EQ(Pieces(whole.pieces.begin(), whole.pieces.begin() + static_cast<long>(cut.pieces.size())), cut.pieces);
    // A read error inside the look-ahead leaves nothing to give.
    const Reading early = Read(contents, 89, IsTopLine, 1000);
    EXPECT_TRUE(early.readFailed);
    EXPECT_EQ(Pieces(), early.pieces);
  }
}

TEST(Cp437TextReaderTest, CloseTellsAFailure) {
  MemoryFileSystem files;
  files.SetContents("text", "x\r\n");
  files.FailClose("text");
  Cp437TextReader reader(files.Open("text", OpenMode::kRead), 89, IsTopLine);
  EXPECT_FALSE(reader.Close());
}

}  // namespace
}  // namespace platform
