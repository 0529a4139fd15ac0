// dumpmsg and loadmsg together, on the in-memory files. What dumpmsg -o writes goes through loadmsg
// into an empty archive: for each kind of message, what dumpmsg said of it on standard error must be
// what the import does with it; and, as a property, an archive that loadmsg made of an export of
// random messages comes back byte for byte but for the date of the last update.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dump/dump_run.h"
#include "dump/read_back_check.h"
#include "import/import_request.h"
#include "import/import_run.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/test_archive.h"
#include "testing/test_record.h"

namespace dump {
namespace {

// A second archive, which loadmsg fills from what dumpmsg wrote.
constexpr const char* kCopyProgram = "/copy/loadmsg";
// The import is given only the path of its program, and the tests look for its archive beside that
// path, so these names must stay in the directory of kCopyProgram.
constexpr const char* kCopyTable = "/copy/MSG.DBF";
constexpr const char* kCopyMemo = "/copy/MSG.DBT";

using ImportOutcome = import::ImportOutcome;
using ImportRequest = import::ImportRequest;

// The import of one export, as loadmsg's command line asks for it.
ImportRequest ImportOf(const std::string& exportPath) {
  ImportRequest request;
  request.exportNames = {exportPath};
  return request;
}

// A record without its TEXT, whose block number is the archive's own.
std::string WithoutMemoBlock(const std::string& record) { return record.substr(0, msgdb::kTextField.offset); }

// Both programs work on the one in-memory file system, so a test can store in /mail, dump to /out
// and import into /copy without touching the disk. The archives are read back from the files'
// bytes, not from what a program reports.
class RoundTripTest : public ::testing::Test {
 protected:
  void StoreArchive(const std::vector<Stored>& messages) {
    // The dump:: is needed, since this method hides the free function of the same name. A failed
    // ASSERT_TRUE leaves only this method, not the test that called it.
    ASSERT_TRUE(dump::StoreArchive(files, clock, discard, kTable, messages));
  }

  DumpOutcome Dump(const std::vector<std::string>& arguments) {
    // Both consoles start empty at each run, so a test that looks at `errors` sees only what the
    // last dump said.
    output.Clear();
    errors.Clear();
    return RunDumpmsg(arguments, kProgram, files, output, errors, 0);
  }

  // loadmsg on `exportPath` into the archive of /copy.
  ImportOutcome ImportCopy(const std::string& exportPath) {
    // What the import prints goes to `discard`, which is not emptied here: it gathers the output
    // of several imports until a test clears it.
    return import::RunImport(ImportOf(exportPath), kCopyProgram, files, clock, discard);
  }

  // Parses the files as they stand at the call, so it must be called after the run whose result is
  // wanted.
  msgdb::ArchiveReading Archive() const { return msgdb::ReadArchive(files.Contents(kTable), files.Contents(kMemo)); }
  msgdb::ArchiveReading Copy() const {
    return msgdb::ReadArchive(files.Contents(kCopyTable), files.Contents(kCopyMemo));
  }

  platform::MemoryFileSystem files;
  // The import takes its date from here, and so does the hand-filled archive. Dump gets no clock.
  platform::FixedClock clock{{2024, 3, 5}};
  platform::RecordingConsole discard;
  platform::RecordingConsole output{true};
  platform::RecordingConsole errors{true};
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string memo;
  // Each line is closed, the last one too: {"a", ""} gives "a", CR LF, CR LF, and no lines at all
  // give an empty memo. Cases that need an unclosed last line write their memo out instead.
  for (const std::string& line : lines) memo += line + "\r\n";
  return memo;
}

bool HasMemo(const std::string& record) {
  // TEXT is the last field, so what starts at its offset is the block number alone; blanks up to
  // the end mean that the record has no memo.
  return record.find_first_not_of(' ', msgdb::kTextField.offset) != std::string::npos;
}

// A separator line as a body line: the light line, a blank at 78 and an area before it.
std::string SeparatorLike() {
  std::string line(80, '\xC4');
  // The nine characters fill columns 70 to 78: a blank, OTRAAR in 71 to 76, and blanks in 77 and
  // 78. Column 79 keeps its line character, so the line is still 80 long.
  line.replace(70, 9, " OTRAAR  ");
  return line;
}

// Each message is stored alone, written out by -o and imported into an empty archive: what the
// check foretells must be what the import does.
TEST_F(RoundTripTest, TheCheckForetellsWhatTheImportMakesOfEachMessage) {
  // Each case changes the default Fields, gives the memo's bytes (nullopt leaves TEXT blank) and
  // names what the check must foretell. A case without a settings file runs on the programs'
  // default date layout.
  const struct {
    const char* name;
    std::function<void(Fields&)> change;
    std::optional<std::string> memo;
    ReadBack expected;
    const char* settingsFile = "";
  } cases[] = {
      {"a plain message", [](Fields&) {}, Lines({"Hola", "", "Adi\xA2s"}), ReadBack::kSame},
      {"no area", [](Fields& f) { f.area = ""; }, Lines({"x"}), ReadBack::kSame},
      {"an area of 30", [](Fields& f) { f.area = std::string(30, 'A'); }, Lines({"x"}), ReadBack::kSame},
      {"an area with a blank", [](Fields& f) { f.area = "MI AREA"; }, Lines({"x"}), ReadBack::kChanged},
      {"an area with a blank before it", [](Fields& f) { f.area = " AREA"; }, Lines({"x"}), ReadBack::kChanged},
      {"two blanks in a name", [](Fields& f) { f.from = "Juan  P"; }, Lines({"x"}), ReadBack::kSame},
      {"three blanks in a name", [](Fields& f) { f.from = "Juan   P"; }, Lines({"x"}), ReadBack::kChanged},
      {"two blanks before a name", [](Fields& f) { f.from = "  Juan"; }, Lines({"x"}), ReadBack::kSame},
      {"three blanks before a recipient", [](Fields& f) { f.to = "   Juan"; }, Lines({"x"}), ReadBack::kChanged},
      {"fields filled to their widths",
       [](Fields& f) {
         // These are the full widths of FROM, FROMAD, TO and SUBJECT, so no filling blank is left
         // to mark where a value ends.
         f.from = std::string(35, 'n');
         f.address = std::string(15, '9');
         f.to = std::string(35, 't');
         f.subject = std::string(75, 's');
       },
       Lines({"x"}), ReadBack::kSame},
      {"a zero byte in the recipient", [](Fields& f) { f.to = std::string("To\0dos", 6); }, Lines({"x"}),
       ReadBack::kChanged},
      {"a line feed in the subject", [](Fields& f) { f.subject = "uno\ndos"; }, Lines({"x"}), ReadBack::kChanged},
      {"a Ctrl-Z in the subject", [](Fields& f) { f.subject = "uno\x1A"; }, Lines({"x"}), ReadBack::kChanged},
      {"a CR at the end of the subject", [](Fields& f) { f.subject = "uno\r"; }, Lines({"x"}), ReadBack::kChanged},
      {"a name with an address in it", [](Fields& f) { f.from = std::string(27, 'n') + " 2:34/5"; }, Lines({"x"}),
       ReadBack::kChanged},
      {"control characters in the name", [](Fields& f) { f.from = "\x01\x1B[31m\x7F"; }, Lines({"x"}), ReadBack::kSame},
      {"no date", [](Fields& f) { f.date = "        "; }, Lines({"x"}), ReadBack::kChanged},
      {"a year before 1900", [](Fields& f) { f.date = "18991231"; }, Lines({"x"}), ReadBack::kChanged},
      {"the last day of 2099", [](Fields& f) { f.date = "20991231"; }, Lines({"x"}), ReadBack::kSame},
      {"a day that does not exist", [](Fields& f) { f.date = "19940230"; }, Lines({"x"}), ReadBack::kChanged},
      {"a body line that is a separator line", [](Fields&) {}, Lines({"antes", SeparatorLike(), "despu\x82s"}),
       ReadBack::kSplit},
      {"a line of 89 characters and more", [](Fields&) {},
       Lines({std::string(89, 'a'), "b", std::string(89, 'c'), "d"}), ReadBack::kSame},
      {"a last line of 89 characters", [](Fields&) {}, Lines({"a", std::string(89, 'b')}), ReadBack::kChanged},
      {"a separator line behind a line of 89", [](Fields&) {}, Lines({std::string(89, 'a'), SeparatorLike()}),
       ReadBack::kSame},
      {"a line of 89 characters and an empty one", [](Fields&) {}, Lines({std::string(89, 'a'), ""}), ReadBack::kSame},
      {"a line ending in CR", [](Fields&) {}, Lines({std::string(87, 'a') + "\r"}), ReadBack::kChanged},
      {"a line of 90", [](Fields&) {}, Lines({std::string(90, 'a')}), ReadBack::kChanged},
      {"a zero byte in the body", [](Fields&) {}, Lines({std::string("a\0b", 3)}), ReadBack::kSame},
      {"a lone CR in the body", [](Fields&) {}, Lines({"a\rb"}), ReadBack::kChanged},
      {"a line of box characters in the body", [](Fields&) {}, Lines({std::string(79, '\xC4'), std::string(80, '=')}),
       ReadBack::kSame},
      {"a separator line after a form feed", [](Fields&) {}, Lines({"antes", "\x0C" + SeparatorLike(), "y"}),
       ReadBack::kSplit},
      {"a bare LF in the body", [](Fields&) {}, std::string("uno\ndos\r\n"), ReadBack::kChanged},
      {"a Ctrl-Z in the body", [](Fields&) {}, std::string("uno\x1A\r\n"), ReadBack::kChanged},
      {"a last line without CR LF", [](Fields&) {}, std::string("uno\r\ndos"), ReadBack::kChanged},
      {"an empty body", [](Fields&) {}, std::string(), ReadBack::kSame},
      {"one empty line", [](Fields&) {}, std::string("\r\n"), ReadBack::kSame},
      {"no memo", [](Fields&) {}, std::nullopt, ReadBack::kChanged},
      {"the date laid out by other settings", [](Fields&) {}, Lines({"x"}), ReadBack::kSame,
       "[Fecha]\r\nSeparador=-\r\nFormato=ADM\r\nComienzo=60\r\nMes1=Enero\r\n"},
      {"a date over a short address", [](Fields&) {}, Lines({"x"}), ReadBack::kSame, "[Fecha]\r\nComienzo=55\r\n"},
      {"a date over a long address", [](Fields& f) { f.address = "2:341/14.12345"; }, Lines({"x"}), ReadBack::kChanged,
       "[Fecha]\r\nComienzo=55\r\n"},
      {"a date past the importer's piece", [](Fields&) {}, Lines({"x"}), ReadBack::kChanged,
       "[Fecha]\r\nComienzo=80\r\n"},
      {"a month name with the separator in it", [](Fields&) {}, Lines({"x"}), ReadBack::kChanged,
       "[Fecha]\r\nMes1=\"E n\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs an archive of its own: the expected notes speak of one message and name
    // record 1, and the copy must start empty.
    files = platform::MemoryFileSystem();
    for (const char* directory : {"/mail/", "/copy/"}) {
      // Both programs get the same settings, as the importer has to look for the date where
      // dumpmsg put it. Without settings the file is not made at all.
      if (c.settingsFile[0] != '\0') files.SetContents(std::string(directory) + "SNAPMSG.INI", c.settingsFile);
    }
    Fields fields;
    c.change(fields);
    StoreArchive({{RecordOf(fields), c.memo}});

    // A message that will not come back as it was is only noted: the export must be finished all
    // the same.
    ASSERT_EQ(DumpOutcome::kDone, Dump({"-o", kExport}));
    // Only a part of each note is looked for, as UTF-8 bytes (C3 A1 is á). A null note stands for
    // kSame.
    const char* note = c.expected == ReadBack::kSplit ? "que LOADMSG parte en dos: 1 (el primero, el registro 1)"
                       : c.expected == ReadBack::kChanged
                           ? "tal como est\xC3\xA1n guardados: 1 (el primero, el registro 1)"
                           : nullptr;
    if (note) {
      EXPECT_NE(std::string::npos, errors.Output().find(note)) << errors.Output();
    } else {
      // For a message that comes back the same, silence is required: a needless warning fails the
      // case too.
      EXPECT_EQ("", errors.Output());
    }

    ASSERT_EQ(ImportOutcome::kDone, ImportCopy(kExport));
    const msgdb::ArchiveReading stored = Archive(), copied = Copy();
    // The copy must be readable before its records and memos are compared; the problem found in it
    // is printed otherwise.
    ASSERT_TRUE(copied.IsSound()) << copied.problem;
    // The count is tested first, so that records[0] and memos[0] are reached only when the copy
    // holds them. The block number is cut off, so HasMemo has to tell a blank TEXT from a memo
    // that is merely empty.
    const bool same = copied.count == 1 && WithoutMemoBlock(copied.records[0]) == WithoutMemoBlock(stored.records[0]) &&
                      HasMemo(copied.records[0]) == HasMemo(stored.records[0]) && copied.memos[0] == stored.memos[0];
    // Checked both ways: a foretold change that does not happen fails just as an unforeseen one
    // does.
    EXPECT_EQ(c.expected == ReadBack::kSame, same);
    // What follows the separator line opens a message of its own, which lacks its header here.
    if (c.expected == ReadBack::kSplit) {
      // At least one, not exactly one, because the rest of the split body may or may not be stored
      // as a message. In the split cases the first memo must stop where the separator line began.
      ASSERT_LE(1u, copied.count);
      EXPECT_EQ("antes\r\n", copied.memos[0]);
    }
  }
}

constexpr const char* kSourceExport = "/in/export.txt";
// Standing in /mail, this import fills the archive that Dump reads, so the messages pass from /in
// to /mail, to /out and to /copy.
constexpr const char* kSourceProgram = "/mail/loadmsg";

// How an export lays out its dates, and the SNAPMSG.INI that says so.
struct DateLayout {
  // Empty when the layout is the programs' default, in which case no settings file is written.
  const char* settingsFile;
  char separator;
  // The parts of the date in their order: D for the day, M for the month, A for the year.
  const char* order;
  // Where the date starts in the " De   : " line, counted from 0; it must equal Comienzo in
  // settingsFile.
  std::size_t column;
  std::array<const char*, 12> months;
};

// The values after each settings text repeat what it says, and both must be changed together. The
// columns are 59 or more, because an address of 15 characters from column 44 ends at 58.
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

// Makes random exports from a seed, so that a failing seed can be run again. All draws come from
// one generator: a draw added or moved changes what every later one gives. The layout is held by
// reference and must outlive the maker.
class ExportMaker {
 public:
  ExportMaker(unsigned seed, const DateLayout& dateLayout) : random(seed), layout(dateLayout) {}

  // `count` messages, with text before the first and either line end.
  std::string Export(int count) {
    std::string text = "Exportado por el editor\r\n";
    for (int index = 0; index < count; ++index) text += Message();
    // Half of the exports end in a Ctrl-Z, which must not change the number of messages imported.
    if (Chance(50)) text += '\x1A';
    return text;
  }

 private:
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  // A byte of a message's text: mostly letters and signs, blanks (in runs too), CP437's upper half,
  // control characters and zero bytes; never a line feed or a Ctrl-Z, which end lines and texts,
  // nor a CR, which the importer drops wherever it stands.
  char TextByte(bool blanks) {
    // The bounds add up: 55 in 100 are visible ASCII, 20 blanks, 17 from the upper half and 8
    // control characters.
    const int kind = Between(1, 100);
    if (kind <= 55) return static_cast<char>(Between(0x21, 0x7E));
    // Where blanks are not wanted a 'b' takes their share, which leaves the other shares as they
    // are.
    if (kind <= 75) return blanks ? ' ' : 'b';
    if (kind <= 92) return static_cast<char>(Between(0x80, 0xFF));
    const char controls[] = {'\0', '\x01', '\x07', '\t', '\x0B', '\x0C', '\x1B', '\x1F', '\x7F'};
    return controls[Between(0, static_cast<int>(sizeof controls) - 1)];
  }

  std::string Text(int length, bool blanks = true) {
    std::string text;
    for (int index = 0; index < length; ++index) text += TextByte(blanks);
    return text;
  }

  std::string LineEnd() { return Chance(80) ? "\r\n" : "\n"; }

  static void Put(std::string& line, std::size_t position, const std::string& text) {
    // Fills with blanks up to the position and overwrites what is there: a name of 10 from column
    // 8 makes a line of 18, and an address put at 44 leaves 18 to 43 blank. A longer line keeps
    // its tail.
    if (line.size() < position + text.size()) line.resize(position + text.size(), ' ');
    line.replace(position, text.size(), text);
  }

  std::string Date() {
    // Days stop at 28, so each drawn date exists in whatever month and year it falls.
    const int year = Between(1900, 2099), month = Between(1, 12), day = Between(1, 28);
    char digits[8];
    std::string yearText = std::to_string(year);
    // Two digits where they stand for the same year: 80 to 99 and 00 to 79.
    if (year >= 1980 && year <= 2079 && Chance(40)) yearText = yearText.substr(2);
    // A day below 10 is sometimes written as " 5" instead of "05"; both take two characters.
    std::snprintf(digits, sizeof digits, day < 10 && Chance(30) ? "%2d" : "%02d", day);
    std::string text;
    // The day and the month always bring their separator, the year only when another part follows:
    // 5 March 1994 is "05 Mar 1994" in DMA order, and "1994-05-Mar-" in ADM order with a dash.
    for (const char* part = layout.order; *part != '\0'; ++part) {
      const bool last = part[1] == '\0';
      if (*part == 'D') text += std::string(digits) + layout.separator;
      if (*part == 'M') text += std::string(layout.months[month - 1]) + layout.separator;
      if (*part == 'A') text += yearText + (last ? "" : std::string(1, layout.separator));
    }
    return text;
  }

  std::string BodyLine() {
    // These lengths lie around 89 and twice 89, since a line of 89 is where the cases above begin
    // to behave differently; 250 is well past both.
    const int lengths[] = {0, 88, 89, 90, 178, 179, 250};
    std::string line = Text(Chance(70) ? Between(0, 100) : lengths[Between(0, 6)]);
    // It may not be a separator line: its first character is never a line character.
    if (!line.empty() && (line[0] == '\xC4' || line[0] == '\xCD')) line[0] = 'y';
    return line;
  }

  std::string Message() {
    std::string separator(80, Chance(50) ? '\xC4' : '\xCD');
    separator[78] = ' ';
    // Up to 34 characters, though AREA holds 30, so some areas cannot be stored whole. They have
    // no blanks, because an area with one does not come back as it was.
    std::string area = Text(Between(0, 34), false);
    // The area ends at column 77 with a blank on either side: one of 4 takes 74 to 77, with blanks
    // at 73 and 78. An empty one leaves blanks at 77 and 78.
    separator.replace(78 - area.size(), area.size(), area);
    separator[77 - area.size()] = ' ';

    std::string from = " De   : ";
    // A name of 35 ends at column 42, which leaves at least one blank before the address at 44.
    Put(from, 8, Text(Between(0, 35)));
    Put(from, 44, Text(Between(0, 15)));
    Put(from, layout.column, Date());

    // Every line draws its own line end, so one message can mix CR LF and bare LF. The line under
    // the subject has at most 79 characters, one fewer than a separator line.
    std::string text = separator + LineEnd() + " Msg  : " + std::to_string(Between(1, 99)) + LineEnd() + from +
                       LineEnd() + " Para : " + Text(Between(0, 35)) + LineEnd() + " Tema : " + Text(Between(0, 75)) +
                       LineEnd() + std::string(Between(0, 79), '\xC4') + LineEnd();
    // Some messages have no body, so the next separator line, or the end of the export, comes
    // right after the header.
    const int lines = Chance(15) ? 0 : Between(1, 8);
    for (int index = 0; index < lines; ++index) text += BodyLine() + LineEnd();
    return text;
  }

  std::mt19937 random;
  const DateLayout& layout;
};

TEST_F(RoundTripTest, AnArchiveWrittenOutAndImportedAgainIsTheSame) {
  constexpr int kMessages = 25;
  for (unsigned seed = 1; seed <= 36; ++seed) {
    // Seed 1 takes the second layout and seed 3 the first; the 36 seeds give 12 to each.
    const DateLayout& layout = kLayouts[seed % 3];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", order " + layout.order);
    files = platform::MemoryFileSystem();
    if (layout.settingsFile[0] != '\0') {
      files.SetContents("/mail/SNAPMSG.INI", layout.settingsFile);
      files.SetContents("/copy/SNAPMSG.INI", layout.settingsFile);
    }
    files.SetContents(kSourceExport, ExportMaker(seed, layout).Export(kMessages));
    ASSERT_EQ(ImportOutcome::kDone, import::RunImport(ImportOf(kSourceExport), kSourceProgram, files, clock, discard));
    const msgdb::ArchiveReading stored = Archive();
    // Counted before anything else: if messages were lost here, two equal archives would prove
    // little.
    ASSERT_EQ(static_cast<std::uint32_t>(kMessages), stored.count) << discard.Output();
    // If the second import goes wrong, its output is then shown without that of the first.
    discard.Clear();

    ASSERT_EQ(DumpOutcome::kDone, Dump({"-o", kExport}));
    EXPECT_EQ("", errors.Output());  // nothing that loadmsg stored fails to come back
    // The copy is made on another day, so the dates of the two tables must differ and the bytes
    // masked below are shown to be the date.
    clock.Set({2025, 7, 8});
    ASSERT_EQ(ImportOutcome::kDone, ImportCopy(kExport));
    ASSERT_EQ(static_cast<std::uint32_t>(kMessages), Copy().count) << discard.Output();

    std::string table = files.Contents(kTable), copy = files.Contents(kCopyTable);
    ASSERT_EQ(table.size(), copy.size());
    // Bytes 1 to 3 are the year less 1900, the month and the day: 7C 03 05 for 5 March 2024
    // against 7D 07 08 for 8 July 2025.
    EXPECT_NE(table.substr(1, 3), copy.substr(1, 3));  // the date of the last update
    table.replace(1, 3, "---");
    copy.replace(1, 3, "---");
    // Here the block numbers are compared too, as both archives were filled by the importer with
    // the same messages in the same order.
    EXPECT_EQ(table, copy);
    EXPECT_EQ(files.Contents(kMemo), files.Contents(kCopyMemo));
    // The next seed's first import must carry the earlier date again; otherwise both tables would
    // have the same one and the check that they differ would fail.
    clock.Set({2024, 3, 5});
  }
}

}  // namespace
}  // namespace dump
