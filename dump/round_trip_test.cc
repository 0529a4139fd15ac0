// The round trip as a property: an export of random messages, as the editor writes it, goes into
// an archive through loadmsg; dumpmsg -o writes that archive out, and loadmsg puts the copy into
// an empty archive. Both archives must hold the same bytes but for the date of the last update.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "dump/dump_test_support.h"

namespace dump {
namespace {

constexpr const char* kSourceExport = "/in/export.txt";
constexpr const char* kSourceProgram = "/mail/loadmsg";

// How an export lays out its dates, and the SNAPMSG.INI that says so.
struct DateLayout {
  const char* settingsFile;
  char separator;
  const char* order;
  std::size_t column;
  std::array<const char*, 12> months;
};

const DateLayout kLayouts[] = {
    {"", ' ', "DMA", 64, {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}},
    {"[Fecha]\r\nSeparador=/\r\nFormato=mda\r\nComienzo=60\r\nMes1=Enero\r\nMes2=Febrero\r\nMes3=Marzo\r\n"
     "Mes4=Abril\r\nMes5=Mayo\r\nMes6=Junio\r\nMes7=Julio\r\nMes8=Agosto\r\nMes9=Septiembre\r\nMes10=Octubre\r\n"
     "Mes11=Noviembre\r\nMes12=Diciembre\r\n",
     '/',
     "MDA",
     60,
     {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre", "Octubre", "Noviembre",
      "Diciembre"}},
    {"[Fecha]\r\nSeparador=-\r\nFormato=ADM\r\nComienzo=59\r\n",
     '-',
     "ADM",
     59,
     {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}},
};

class ExportMaker {
 public:
  ExportMaker(unsigned seed, const DateLayout& dateLayout) : random(seed), layout(dateLayout) {}

  // `count` messages, with text before the first and either line end.
  std::string Export(int count) {
    std::string text = "Exportado por el editor\r\n";
    for (int index = 0; index < count; ++index) text += Message();
    if (Chance(50)) text += '\x1A';
    return text;
  }

 private:
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  // A byte of a message's text: mostly letters and signs, blanks (in runs too), CP437's upper half,
  // control characters and zero bytes; never a line feed or a Ctrl-Z, which end lines and texts.
  char TextByte(bool blanks) {
    const int kind = Between(1, 100);
    if (kind <= 55) return static_cast<char>(Between(0x21, 0x7E));
    if (kind <= 75) return blanks ? ' ' : 'b';
    if (kind <= 92) return static_cast<char>(Between(0x80, 0xFF));
    const char controls[] = {'\0', '\x01', '\x07', '\t', '\x0B', '\r', '\x1B', '\x1F', '\x7F'};
    return controls[Between(0, static_cast<int>(sizeof controls) - 1)];
  }

  std::string Text(int length, bool blanks = true) {
    std::string text;
    for (int index = 0; index < length; ++index) text += TextByte(blanks);
    return text;
  }

  std::string LineEnd() { return Chance(80) ? "\r\n" : "\n"; }

  static void Put(std::string& line, std::size_t position, const std::string& text) {
    if (line.size() < position + text.size()) line.resize(position + text.size(), ' ');
    line.replace(position, text.size(), text);
  }

  std::string Date() {
    const int year = Between(1900, 2099), month = Between(1, 12), day = Between(1, 28);
    char digits[8];
    std::string yearText = std::to_string(year);
    // Two digits where they stand for the same year: 80 to 99 and 00 to 79.
    if (year >= 1980 && year <= 2079 && Chance(40)) yearText = yearText.substr(2);
    std::snprintf(digits, sizeof digits, day < 10 && Chance(30) ? "%2d" : "%02d", day);
    std::string text;
    for (const char* part = layout.order; *part != '\0'; ++part) {
      const bool last = part[1] == '\0';
      if (*part == 'D') text += std::string(digits) + layout.separator;
      if (*part == 'M') text += std::string(layout.months[month - 1]) + layout.separator;
      if (*part == 'A') text += yearText + (last ? "" : std::string(1, layout.separator));
    }
    return text;
  }

  std::string BodyLine() {
    const int lengths[] = {0, 88, 89, 90, 178, 179, 250};
    std::string line = Text(Chance(70) ? Between(0, 100) : lengths[Between(0, 6)]);
    // No piece of it may be a separator line: its first character is never a line character.
    for (std::size_t piece = 0; piece < line.size(); piece += 89) {
      if (line[piece] == '\xC4' || line[piece] == '\xCD') line[piece] = 'y';
    }
    return line;
  }

  std::string Message() {
    std::string separator(80, Chance(50) ? '\xC4' : '\xCD');
    separator[78] = ' ';
    std::string area = Text(Between(0, 34), false);
    separator.replace(78 - area.size(), area.size(), area);
    separator[77 - area.size()] = ' ';

    std::string from = " De   : ";
    Put(from, 8, Text(Between(0, 35)));
    Put(from, 44, Text(Between(0, 15)));
    Put(from, layout.column, Date());

    std::string text = separator + LineEnd() + " Msg  : " + std::to_string(Between(1, 99)) + LineEnd() + from +
                       LineEnd() + " Para : " + Text(Between(0, 35)) + LineEnd() + " Tema : " + Text(Between(0, 75)) +
                       LineEnd() + std::string(Between(0, 79), '\xC4') + LineEnd();
    const int lines = Chance(15) ? 0 : Between(1, 8);
    for (int index = 0; index < lines; ++index) text += BodyLine() + LineEnd();
    return text;
  }

  std::mt19937 random;
  const DateLayout& layout;
};

class RoundTripTest : public DumpTest {};

TEST_F(RoundTripTest, AnArchiveWrittenOutAndImportedAgainIsTheSame) {
  constexpr int kMessages = 25;
  for (unsigned seed = 1; seed <= 36; ++seed) {
    const DateLayout& layout = kLayouts[seed % 3];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", order " + layout.order);
    files = platform::MemoryFileSystem();
    if (layout.settingsFile[0] != '\0') {
      files.SetContents("/mail/SNAPMSG.INI", layout.settingsFile);
      files.SetContents("/copy/SNAPMSG.INI", layout.settingsFile);
    }
    files.SetContents(kSourceExport, ExportMaker(seed, layout).Export(kMessages));
    ASSERT_EQ(import::ExitCode::kDone, import::RunImport({kSourceExport}, kSourceProgram, files, clock, discard));
    const msgdb::ArchiveReading stored = Archive();
    ASSERT_EQ(static_cast<std::uint32_t>(kMessages), stored.count) << discard.Output();
    discard.Clear();

    ASSERT_EQ(ExitCode::kDone, Dump({"-o", kExport}));
    EXPECT_EQ("", errors.Output());  // nothing that loadmsg stored fails to come back
    clock.Set({2025, 7, 8});
    ASSERT_EQ(import::ExitCode::kDone, ImportCopy(kExport));
    ASSERT_EQ(static_cast<std::uint32_t>(kMessages), Copy().count) << discard.Output();

    std::string table = files.Contents(kTable), copy = files.Contents(kCopyTable);
    ASSERT_EQ(table.size(), copy.size());
    EXPECT_NE(table.substr(1, 3), copy.substr(1, 3));  // the date of the last update
    table.replace(1, 3, "---");
    copy.replace(1, 3, "---");
    EXPECT_EQ(table, copy);
    EXPECT_EQ(files.Contents(kMemo), files.Contents(kCopyMemo));
    clock.Set({2024, 3, 5});
  }
}

}  // namespace
}  // namespace dump
