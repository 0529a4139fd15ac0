/*
 * Holds the export's forecast of how a message will be read back against a real import of it. Each
 * case changes the default fields, the memo or the settings, and names the expected ReadBack. That
 * value is then compared twice: with the note the export leaves on its error console, and with the
 * difference between the stored archive and the imported copy.
 */
#include "dump/read_back_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dump/dump_test_support.h"

namespace dump {
namespace {

class ReadBackCheckTest : public DumpTest {};

// The last line gets its CR LF too, since CheckBody calls a memo without it changed. Cases that
// need a bare LF or an unended line spell their memo out instead.
std::string Lines(const std::vector<std::string>& lines) {
  std::string memo;
  for (const std::string& line : lines) memo += line + "\r\n";
  return memo;
}

// A TEXT field blank to the record's end means no memo. Block numbers may differ between the two
// archives, so the comparison below leaves them out and asks only whether both records have one.
bool HasMemo(const std::string& record) {
  return record.find_first_not_of(' ', msgdb::kTextField.offset) != std::string::npos;
}

// A separator line as a body line: the light line, a blank at 78 and an area before it.
std::string SeparatorLike() {
  // Nine characters replace nine, so the line stays 80 long: a blank at 70, the area at 71 to 76,
  // blanks at 77 and 78, and the light line again at 79.
  std::string line(80, '\xC4');
  line.replace(70, 9, " OTRAAR  ");
  return line;
}

// Each message is stored alone, written out by -o and imported into an empty archive: what the
// check foretells must be what the import does.
TEST_F(ReadBackCheckTest, ForetellsWhatTheImportMakesOfEachMessage) {
  const struct {
    const char* name;
    std::function<void(Fields&)> change;
    // No value means a record without a memo, which the check calls changed; an empty string is a
    // memo without lines, which comes back the same.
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
         // CheckReadBack turns down a header line as long as one of the importer's pieces, so this
         // case expects the lines to stay shorter even with these fields full.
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
      {"a CR at the end of the subject", [](Fields& f) { f.subject = "uno\r"; }, Lines({"x"}), ReadBack::kSame},
      {"control characters in the name", [](Fields& f) { f.from = "\x01\x1B[31m\x7F"; }, Lines({"x"}), ReadBack::kSame},
      {"no date", [](Fields& f) { f.date = "        "; }, Lines({"x"}), ReadBack::kChanged},
      {"a year before 1900", [](Fields& f) { f.date = "18991231"; }, Lines({"x"}), ReadBack::kChanged},
      {"the last day of 2099", [](Fields& f) { f.date = "20991231"; }, Lines({"x"}), ReadBack::kSame},
      {"a day that does not exist", [](Fields& f) { f.date = "19940230"; }, Lines({"x"}), ReadBack::kChanged},
      {"a body line that is a separator line", [](Fields&) {}, Lines({"antes", SeparatorLike(), "despu\x82s"}),
       ReadBack::kSplit},
      {"a line of 89 characters and more", [](Fields&) {}, Lines({std::string(89, 'a'), "b", std::string(89, 'c')}),
       ReadBack::kSame},
      {"a line of 89 characters and an empty one", [](Fields&) {}, Lines({std::string(89, 'a'), ""}), ReadBack::kSame},
      {"a line of 88 ending in CR", [](Fields&) {}, Lines({std::string(87, 'a') + "\r"}), ReadBack::kSame},
      {"a line of 90", [](Fields&) {}, Lines({std::string(90, 'a')}), ReadBack::kChanged},
      {"a zero byte and a lone CR in the body", [](Fields&) {}, Lines({std::string("a\0b\rc", 5)}), ReadBack::kSame},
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
    // Each case starts with a new file system, so that no archive, export or settings file of the
    // case before is left.
    files = platform::MemoryFileSystem();
    for (const char* directory : {"/mail/", "/copy/"}) {
      // Both directories get the same file, because the forecast holds only for an import with the
      // settings the check was given.
      if (c.settingsFile[0] != '\0') files.SetContents(std::string(directory) + "SNAPMSG.INI", c.settingsFile);
    }
    Fields fields;
    c.change(fields);
    StoreArchive({{RecordOf(fields), c.memo}});

    // The run ends as done even when the message will not come back as it is; the verdict shows
    // only in the note.
    ASSERT_EQ(ExitCode::kDone, Dump({"-o", kExport}));
    const char* note = c.expected == ReadBack::kSplit ? "que LOADMSG parte en dos: 1 (el primero, el registro 1)"
                       : c.expected == ReadBack::kChanged
                           ? "tal como est\xC3\xA1n guardados: 1 (el primero, el registro 1)"
                           : nullptr;
    if (note) {
      EXPECT_NE(std::string::npos, errors.Output().find(note)) << errors.Output();
    } else {
      EXPECT_EQ("", errors.Output());
    }

    ASSERT_EQ(import::ExitCode::kDone, ImportCopy(kExport));
    const msgdb::ArchiveReading stored = Archive(), copied = Copy();
    ASSERT_TRUE(copied.IsSound()) << copied.problem;
    // The count is tested first, so that records[0] and memos[0] of the copy are read only when
    // exactly one message arrived. A message that comes back as two is thus not the same.
    const bool same = copied.count == 1 && WithoutMemoBlock(copied.records[0]) == WithoutMemoBlock(stored.records[0]) &&
                      HasMemo(copied.records[0]) == HasMemo(stored.records[0]) && copied.memos[0] == stored.memos[0];
    // This works both ways: a check that calls a message changed fails here too if the import
    // brings it back the same.
    EXPECT_EQ(c.expected == ReadBack::kSame, same);
    // What follows the separator line opens a message of its own, which lacks its header here.
    if (c.expected == ReadBack::kSplit) {
      // Ends the test before memos[0] is read from an empty copy. The first message must keep just
      // the body line that stands before the separator line.
      ASSERT_LE(1u, copied.count);
      EXPECT_EQ("antes\r\n", copied.memos[0]);
    }
  }
}

}  // namespace
}  // namespace dump
