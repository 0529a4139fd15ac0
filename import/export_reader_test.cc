/*
 * Checks that an export yields the same CP437 pieces whether it is written in CP437 or in UTF-8,
 * and that a mark or the first separator line settles which of the two it is. Each case is read
 * from an in-memory file and flattened into a list of strings, where a closing '\n' tells a piece
 * that ended its line from one that was cut. The expected list is either spelled out or taken from
 * a plain DosTextReader over the same bytes. Text that must count as UTF-8 whatever it holds gets
 * the mark in front.
 */
#include "import/export_reader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "import/test_export_text.h"
#include "platform/dos_text_reader.h"
#include "testing/memory_file_system.h"

namespace import {
namespace {

using Pieces = std::vector<std::string>;

constexpr const char* kBom = "\xEF\xBB\xBF";

// A separator line in CP437, without its line end: line characters, a blank, the area ending at 77,
// a blank, one line character.
std::string Separator(const std::string& area, char line = '\xCD') {
  std::string text(80, line);
  // The area's last character stands at 77 whatever its length: "X" replaces three characters from
  // 76 on, with blanks at 76 and 78. An empty area leaves two blanks, at 77 and 78. More than 77
  // characters would wrap the unsigned position, and replace would throw.
  text.replace(78 - area.size() - 1, area.size() + 2, " " + area + " ");
  return text;
}

// Every piece a reader gives through `next`, each with '\n' behind it when it ended its line.
template <typename Next>
Pieces Collect(Next next) {
  Pieces pieces;
  // The view holds only until the next call, so the loop copies each piece into a string.
  std::string_view text;
  bool endsLine = false;
  while (next(text, endsLine)) pieces.push_back(std::string(text) + (endsLine ? "\n" : ""));
  return pieces;
}

// The pieces the export reader gives; with `failReadsAfter`, reads fail after that many bytes.
Pieces Read(const std::string& contents, long failReadsAfter = -1) {
  platform::MemoryFileSystem files;
  files.SetContents("export", contents);
  if (failReadsAfter >= 0) files.FailReadsAfter("export", failReadsAfter);
  ExportReader reader(files.Open("export", platform::OpenMode::kRead));
  const Pieces pieces =
      Collect([&](std::string_view& text, bool& endsLine) { return reader.NextPiece(text, endsLine); });
  // A caller that sets a limit needs contents long enough for the reader to reach it, or this
  // check fails.
  EXPECT_EQ(failReadsAfter >= 0, reader.ReadFailed());
  return pieces;
}

// The pieces of the same bytes read as CP437, as the import has always read them.
Pieces ReadAsCp437(const std::string& contents) {
  platform::MemoryFileSystem files;
  files.SetContents("export", contents);
  platform::DosTextReader reader(files.Open("export", platform::OpenMode::kRead), platform::BareCarriageReturns::kKept);
  // The 89 and the kept bare CRs must match what ExportReader uses, or the lists would differ even
  // for plain CP437.
  return Collect([&](std::string_view& text, bool& endsLine) { return reader.NextPiece(text, endsLine, 89); });
}

TEST(ExportReaderTest, TakesUtf8AfterAMarkOrAFirstSeparatorLineInUtf8) {
  const std::string separator = Separator("ESPA\xA5OL");  // ESPAÑOL
  const std::string lightSeparator = Separator("X", '\xC4');
  // Lines before the separator line are held until it decides, then converted as well. In the last
  // case the line has 89 + 80 = 169 characters, and 169 % 89 = 80, so the check sees the separator
  // alone.
  const struct {
    const char* name;
    std::string contents;
    Pieces pieces;  // in CP437
  } cases[] = {
      {"separator line first", Utf8Twin(separator) + "\nMu\xC3\xB1oz\n", {separator + "\n", "Mu\xA4oz\n"}},
      {"byte-order mark, no separator line", std::string(kBom) + "Mu\xC3\xB1oz\r\n", {"Mu\xA4oz\n"}},
      {"byte-order mark alone", kBom, {}},
      {"text before the separator line",
       "Listado\n  \n" + Utf8Twin(lightSeparator) + "\n\xC3\xB1\n",
       {"Listado\n", "  \n", lightSeparator + "\n", "\xA4\n"}},
      {"separator line as the last piece of a long line",
       Utf8Twin(std::string(89, '\xC4') + separator) + "\n",
       {std::string(89, '\xC4'), separator + "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pieces, Read(c.contents));
  }
}

TEST(ExportReaderTest, ReadsEverythingElseAsCp437AsBefore) {
  const std::string separator = Utf8Twin(Separator("X"));
  std::string noBlank = Separator("X");
  noBlank[78] = 'x';
  std::string mixed = Separator("X");
  mixed[79] = '\xC4';
  // The preamble alone fills the look-ahead, so Decide stops before it meets the separator line.
  std::string preamble;
  while (preamble.size() < ExportReader::kLookAheadBytes) preamble += "Listado de mensajes del \xC3\xA1rea\n";
  // Dropping three bytes with substr(3) removes one whole ═ and leaves 79 characters. The
  // look-alike without a line end is not tested at all, because Decide checks a line only once its
  // newline has come.
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"no separator line", "Mu\xC3\xB1oz\n\xE2\x94\x80\n"},
      {"a CP437 separator line first", Separator("X") + "\r\n" + separator + "\r\nMu\xC3\xB1oz\r\n"},
      {"CP437 separator as the last piece of a long line",
       std::string(89, 'x') + Separator("X") + "\n" + separator + "\n"},
      {"UTF-8 look-alike without the blank at 78", Utf8Twin(noBlank) + "\n\xC3\xB1\n"},
      {"UTF-8 look-alike with two line characters", Utf8Twin(mixed) + "\n\xC3\xB1\n"},
      {"UTF-8 look-alike of 79 characters", separator.substr(3) + "\n\xC3\xB1\n"},
      {"UTF-8 look-alike behind one more character", "x" + separator + "\n\xC3\xB1\n"},
      {"UTF-8 look-alike without its line end", separator},
      {"a mark after the start", "x\n" + std::string(kBom) + "\xC3\xB1\n"},
      {"separator line past the look-ahead", preamble + separator + "\n\xC3\xB1\n"},
      {"empty", ""},
      {"cut by 0x1A", "Mu\xC3\xB1oz\x1A" + separator + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAsCp437(c.contents), Read(c.contents));
  }
}

TEST(ExportReaderTest, ConvertsUtf8LinesToCp437) {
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
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF\n", {"?????\n"}},
      {"surrogate", "\xED\xA0\x80\n", {"???\n"}},
      {"past U+10FFFF, and bytes that begin nothing", "\xF4\x90\x80\x80\xFE\xFF\n", {"??????\n"}},
      {"a mark inside the text", "x\xEF\xBB\xBFy\n", {"x?y\n"}},
      {"line ends and lone CRs", "a\r\nb\rc\n\n", {"a\n", "b\rc\n", "\n"}},
      {"0x1A ends the text", "a\n\x1A\xC3\xB1\n", {"a\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pieces, Read(kBom + c.utf8));
  }
  // Pieces count CP437 characters, not bytes; the newline takes a place in a piece.
  std::string eightyNine;
  for (int index = 0; index < 89; ++index) eightyNine += "\xC3\xB1";  // ñ
  // The 89 characters take 178 bytes but fill one piece exactly, so the newline comes with an
  // empty piece of its own.
  EXPECT_EQ((Pieces{std::string(89, '\xA4'), "\n"}), Read(kBom + eightyNine + "\n"));
  EXPECT_EQ((Pieces{std::string(89, '\xA4'), "\xA4x\n"}), Read(kBom + eightyNine + "\xC3\xB1x\n"));
}

// Random exports made of the pieces of real ones: read as CP437, each gives the pieces it has always
// given; written in UTF-8, it gives the same pieces again. Long lines and a long text before the
// first separator line make the look-ahead end anywhere, and characters fall across the reads.
TEST(ExportReaderTest, Utf8TwinGivesThePiecesOfTheCp437Export) {
  // The 4095 letters can leave just the first byte of a following UTF-8 character in a run of
  // 4096. The string with a NUL needs its explicit length, or it would end up empty.
  const std::string parts[] = {Separator("NOTICIAS"),
                               Separator("", '\xC4'),
                               "  De  : Juan P\x82rez                           2:341/14            05 Ene 94",
                               "\xDA\xC4\xC4\xBF \xB0\xB1\xB2 \xE1\xE2\xE3 \xFF",
                               std::string(100, '\xCD'),
                               std::string(3000, '\xA4'),
                               std::string(4095, 'a'),
                               std::string("\0\r", 2),
                               "\r"};
  auto lineEnd = [](std::uint32_t roll) { return roll == 0 ? "\x1A" : roll < 6 ? "" : roll % 2 ? "\r\n" : "\n"; };
  std::uint32_t seed = 12;
  // The fixed seed makes the same exports on every run. The shift drops the low bits, which repeat
  // soonest in a generator that wraps at 32 bits.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int round = 0; round < 200; ++round) {
    std::string cp437;
    // These texts end on both sides of the look-ahead limit, which counts 20 bytes for each line
    // of 21 because CR LF is held as '\n'. Round 130 writes 3274 lines, 65480 bytes held, just
    // below 65536; round 140 writes 3293, or 65860, and passes it.
    if (round % 10 == 0) {
      while (cp437.size() < ExportReader::kLookAheadBytes - 2000 + round * 40) cp437 += "Listado de mensajes\r\n";
    }
    const int count = static_cast<int>(next() % 30);
    for (int index = 0; index < count; ++index) {
      cp437 += next() % 4 == 0 ? std::string(1, static_cast<char>(next())) : parts[next() % std::size(parts)];
      cp437 += lineEnd(next() % 40);
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << cp437.size() << " bytes");
    const Pieces expected = ReadAsCp437(cp437);
    ASSERT_EQ(expected, Read(cp437));
    // The mark is needed because a random export may have no separator line to show that it is
    // UTF-8.
    ASSERT_EQ(expected, Read(kBom + Utf8Twin(cp437)));
  }
}

TEST(ExportReaderTest, ReadErrorEndsThePiecesOfBothCharacterSets) {
  std::string cp437;
  while (cp437.size() < 300 * 1024) cp437 += Separator("X") + "\r\nMu\xA4oz " + std::string(200, '\xC4') + "\r\n";
  for (const std::string& contents : {cp437, kBom + Utf8Twin(cp437)}) {
    SCOPED_TRACE(contents.substr(0, 3));
    const Pieces whole = Read(contents);
    const Pieces pieces = Read(contents, 200 * 1024);
    // Must stop the test on failure: with more pieces than `whole` has, the range below would run
    // past its end.
    ASSERT_LT(pieces.size(), whole.size());
    // What is still held when the read fails is not given out, so no piece cut short by the error
    // ends the list.
    EXPECT_EQ(Pieces(whole.begin(), whole.begin() + static_cast<long>(pieces.size())), pieces);
  }
}

}  // namespace
}  // namespace import
