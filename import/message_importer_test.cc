#include "import/message_importer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_run.h"
#include "msgdb/message_table.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/test_archive.h"
#include "testing/test_export_text.h"

namespace import {
namespace {

constexpr const char* kProgram = "/mail/loadmsg";
constexpr const char* kTable = "/mail/MSG.DBF";
constexpr const char* kMemo = "/mail/MSG.DBT";
constexpr const char* kExport = "/in/export.txt";

// A separator line of 80 characters: line characters, a blank, the area ending at 77, a blank, one
// line character.
std::string Separator(const std::string& area, char line = '\xCD') {
  std::string text(80, line);
  text[78] = ' ';
  const std::size_t start = 78 - area.size();
  text.replace(start, area.size(), area);
  if (start > 0) text[start - 1] = ' ';
  return text + "\r\n";
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// A From line: the label, ':' at 6, the name from 8, the address from 44, the date from 64.
std::string FromLine(const std::string& name, const std::string& address, const std::string& date) {
  return Padded(Padded("  From: " + name, 44) + address, 64) + date + "\r\n";
}

struct Message {
  std::string area = "NOTICIA";
  std::string from = "Juan Perez";
  std::string address = "NODO-ABCD";
  std::string date = "05 Ene 94";
  std::string to = "Maria Lopez";
  std::string subject = "Hola a todos";
  std::vector<std::string> body = {"Primera linea", "Segunda linea"};
};

std::string Export(const Message& message) {
  std::string text = Separator(message.area) + "   Msg  : 12 of 34\r\n" +
                     FromLine(message.from, message.address, message.date) + "  To  : " + message.to + "\r\n" +
                     "  Subj: " + message.subject + "\r\n" + Separator("", '\xC4').substr(0, 10) + "\r\n";
  for (const auto& line : message.body) text += line + "\r\n";
  return text;
}

// One record of MSG.DBF as stored, its fields by name.
struct Stored {
  std::string area, from, address, date, to, subject, text;
};

class MessageImporterTest : public ::testing::Test {
 protected:
  MessageImporterTest() { files.AddDirectory("/mail"); }

  ImportOutcome Run(const std::string& exportText, const ImportRequest& request = {{kExport}}) {
    files.SetContents(kExport, exportText);
    return RunImport(request, kProgram, files, clock, console, errors);
  }

  std::vector<Stored> Records() const {
    const std::string table = files.Contents(kTable);
    std::vector<Stored> records;
    const std::size_t count = static_cast<unsigned char>(table[4]) | static_cast<unsigned char>(table[5]) << 8;
    for (std::size_t index = 0; index < count; ++index) {
      const std::string record = table.substr(258 + 209 * index, 209);
      EXPECT_EQ(' ', record[0]);
      records.push_back({record.substr(1, 30), record.substr(31, 35), record.substr(66, 15), record.substr(81, 8),
                         record.substr(89, 35), record.substr(124, 75), record.substr(199, 10)});
    }
    return records;
  }

  // The memo that starts at the block, without its end bytes.
  std::string MemoAt(const std::string& textField) const {
    const std::string memo = files.Contents(kMemo);
    const std::size_t start = 512 * std::stoul(textField);
    return memo.substr(start, memo.find("\x1A\x1A", start) - start);
  }

  static std::string Field(const std::string& text, std::size_t width) { return Padded(text, width); }

  // The lines every run prints before its messages, for a table it creates.
  static std::string Opening() {
    return std::string("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n") +
           "Leyendo el fichero /in/export.txt\n" + "Creando el fichero /mail/MSG.DBF\n" +
           "Escribiendo el fichero /mail/MSG.DBF\n\n";
  }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{{2024, 3, 5}};
  platform::RecordingConsole console;
  platform::RecordingConsole errors;
};

TEST_F(MessageImporterTest, StoresEachMessageWithItsHeaderAndBody) {
  Message second;
  second.area = "PROGRAMACION";
  second.subject = "Dos  blancos   y tres";
  second.body = {};
  ASSERT_EQ(ImportOutcome::kDone, Run("text before the first separator\r\n" + Export(Message()) + Export(second)));
  EXPECT_EQ(Opening() + "NOTICIA: Hola a todos\nPROGRAMACION: Dos  blancos\n", console.Output());

  const auto records = Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(Field("NOTICIA", 30), records[0].area);
  EXPECT_EQ(Field("Juan Perez", 35), records[0].from);
  EXPECT_EQ(Field("NODO-ABCD", 15), records[0].address);
  EXPECT_EQ("19940105", records[0].date);
  EXPECT_EQ(Field("Maria Lopez", 35), records[0].to);
  EXPECT_EQ(Field("Hola a todos", 75), records[0].subject);
  EXPECT_EQ("         1", records[0].text);
  EXPECT_EQ("Primera linea\r\nSegunda linea\r\n", MemoAt(records[0].text));
  EXPECT_EQ(Field("Dos  blancos", 75), records[1].subject);  // three blanks end a value
  EXPECT_EQ("         2", records[1].text);
  EXPECT_EQ("", MemoAt(records[1].text));
}

TEST_F(MessageImporterTest, TellsSeparatorLinesFromLookAlikes) {
  std::string mixed = Separator("X");
  mixed[79] = '\xC4';  // one of each line character
  std::string noBlank = Separator("X");
  noBlank[78] = 'x';
  const std::string tooShort = Separator("X").substr(2);                  // 78 characters
  const std::string tooLong = std::string(176, '\xCD') + Separator("X");  // 256 characters
  // The last piece of a longer line is no separator line, though it would be one on its own.
  const std::string lastPiece = std::string(89, 'x') + Separator("X");
  const std::string equalsLine = std::string(79, '=') + "\r\n";
  for (const std::string& line : {mixed, noBlank, tooShort, tooLong, lastPiece, equalsLine}) {
    SCOPED_TRACE(line);
    files.Remove(kTable);
    files.Remove(kMemo);
    Message message;
    message.body = {"body", line.substr(0, line.size() - 2), "more"};
    console.Clear();
    ASSERT_EQ(ImportOutcome::kDone, Run(Export(message)));
    const auto records = Records();
    ASSERT_EQ(1u, records.size());  // the look-alike is a body line like any other
    const std::string memo = MemoAt(records[0].text);
    EXPECT_NE(std::string::npos, memo.find("more\r\n"));
  }
}

TEST_F(MessageImporterTest, TakesTheAreaFromTheEndOfTheSeparator) {
  const struct {
    std::string area;
    std::string expected;
    std::string progress;
  } cases[] = {
      {"NOTICIA", "NOTICIA", "NOTICIA"},
      {std::string(40, 'A') + "LAST30", std::string(24, 'A') + "LAST30", std::string(24, 'A') + "LAST30"},
      {"", "", " "},  // a blank at 77: a blank area, and one blank before the colon
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    files.Remove(kTable);
    files.Remove(kMemo);
    console.Clear();
    Message message;
    message.area = c.area;
    ASSERT_EQ(ImportOutcome::kDone, Run(Export(message)));
    ASSERT_EQ(1u, Records().size());
    EXPECT_EQ(Field(c.expected, 30), Records()[0].area);
    EXPECT_NE(std::string::npos, console.Output().find("\n" + c.progress + ": Hola a todos\n"));
  }
}

TEST_F(MessageImporterTest, HeaderFieldsStopAtThreeBlanksOrTheLineEnd) {
  Message message;
  message.from = std::string(36, 'n');  // runs into column 43: cut at 35; 44 on is the address
  message.subject = std::string(80, 's');
  std::string text = Export(message);
  ASSERT_EQ(ImportOutcome::kDone, Run(text));
  auto records = Records();
  EXPECT_EQ(std::string(35, 'n'), records[0].from);
  EXPECT_EQ(Field("NODO-ABCD", 15), records[0].address);
  EXPECT_EQ(std::string(75, 's'), records[0].subject);

  // A From line that ends before 44 has no address; its date cannot be read either.
  files.Remove(kTable);
  files.Remove(kMemo);
  const std::string shortFrom = Separator("A") + "x\r\n" + "  From: Ana\r\n" + "  To  : B\r\n" + "  Subj: C\r\n";
  console.Clear();
  ASSERT_EQ(ImportOutcome::kDone, Run(shortFrom));
  EXPECT_EQ(Opening() + "Error leyendo FECHA en mensaje del \xA0rea A\n" +
                "\nRevise la secci\xA2n [Fecha] de /mail/SNAPMSG.INI. Mensajes sin fecha legible: 1\n",
            console.Output());
  EXPECT_TRUE(Records().empty());
}

TEST_F(MessageImporterTest, RejectsMessagesWithBrokenHeadersAndGoesOn) {
  auto broken = [](int line) {
    Message message;
    std::string text = Export(message);
    // Lines 3 to 5 hold their colon at 6; take away the one of the given line.
    std::size_t start = 0;
    for (int index = 1; index < line; ++index) start = text.find('\n', start) + 1;
    text[start + 6] = ' ';
    return text;
  };
  Message badDate;
  badDate.date = "45 Ene 94";
  const struct {
    const char* name;
    std::string message;
    std::string errorLine;
    std::string lastLines;  // before the line of -d
  } cases[] = {
      {"From", broken(3), "Error leyendo FROM en mensaje del \xA0rea NOTICIA\n", ""},
      {"To", broken(4), "Error leyendo TO en mensaje del \xA0rea NOTICIA\n", ""},
      {"Subject", broken(5), "Error leyendo SUBJECT en mensaje del \xA0rea NOTICIA\n", ""},
      {"date", Export(badDate), "Error leyendo FECHA en mensaje del \xA0rea NOTICIA\n",
       "\nRevise la secci\xA2n [Fecha] de /mail/SNAPMSG.INI. Mensajes sin fecha legible: 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kTable);
    files.Remove(kMemo);
    console.Clear();
    Message good;
    good.subject = "Bien";
    ASSERT_EQ(ImportOutcome::kDone, Run(c.message + Export(good), {{kExport}, /*deleteAfter=*/true}));
    EXPECT_EQ(Opening() + c.errorLine + "NOTICIA: Bien\n" + c.lastLines +
                  "\nNo se borra el fichero /in/export.txt: hay mensajes sin guardar\n",
              console.Output());
    const auto records = Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(Field("Bien", 75), records[0].subject);
    EXPECT_EQ("         1", records[0].text);  // the rejected message began no memo
    EXPECT_TRUE(files.Exists(kExport));
  }
}

TEST_F(MessageImporterTest, ShortMessagesKeepNothingOfThePreviousOne) {
  const std::string full = Export(Message());
  const std::string header = full.substr(0, full.find("Primera"));
  auto firstLines = [&header](int count) {
    std::size_t end = 0;
    for (int index = 0; index < count; ++index) end = header.find('\n', end) + 1;
    return header.substr(0, end);
  };
  const struct {
    const char* name;
    std::string cut;
    std::string output;  // what the cut message prints
    bool stored;
  } cases[] = {
      {"separator alone", firstLines(1), "Error leyendo FROM en mensaje del \xA0rea NOTICIA\n", false},
      {"ends before To", firstLines(3), "Error leyendo TO en mensaje del \xA0rea NOTICIA\n", false},
      {"ends before Subject", firstLines(4), "Error leyendo SUBJECT en mensaje del \xA0rea NOTICIA\n", false},
      {"ends after Subject", firstLines(5), "NOTICIA: Hola a todos\n", true},
  };
  for (bool atEnd : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (atEnd ? " at the end" : " before another"));
      files.Remove(kTable);
      files.Remove(kMemo);
      console.Clear();
      Message other;
      other.area = "OTRA";
      other.subject = "Otra";
      ASSERT_EQ(ImportOutcome::kDone, Run(atEnd ? full + c.cut : c.cut + Export(other)));
      const std::string otherLine = atEnd ? "NOTICIA: Hola a todos\n" : "OTRA: Otra\n";
      EXPECT_EQ(Opening() + (atEnd ? otherLine + c.output : c.output + otherLine), console.Output());
      const auto records = Records();
      ASSERT_EQ(c.stored ? 2u : 1u, records.size());
      if (c.stored) {
        const Stored& cut = records[atEnd ? 1 : 0];
        EXPECT_EQ("", MemoAt(cut.text));  // its own empty memo, not the other's
        EXPECT_NE(records[atEnd ? 0 : 1].text, cut.text);
        EXPECT_EQ(Field("Hola a todos", 75), cut.subject);
      }
    }
  }
}

TEST_F(MessageImporterTest, LongBodyLinesArePiecesOfEightyNine) {
  Message message;
  message.body = {std::string(100, 'a'), std::string(89, 'b'), "c"};
  std::string text = Export(message);
  text.pop_back();  // the last line without its line end
  text.pop_back();
  ASSERT_EQ(ImportOutcome::kDone, Run(text));
  EXPECT_EQ(std::string(89, 'a') + "\r\n" + std::string(11, 'a') + "\r\n" + std::string(89, 'b') + "\r\n\r\nc\r\n",
            MemoAt(Records()[0].text));
}

TEST_F(MessageImporterTest, ReadsExportsWithBareLineFeeds) {
  std::string text = Export(Message()) + Export(Message());
  std::string bare;
  for (char c : text) {
    if (c != '\r') bare += c;
  }
  ASSERT_EQ(ImportOutcome::kDone, Run(bare));
  const auto records = Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("Primera linea\r\nSegunda linea\r\n", MemoAt(records[1].text));
}

// A pair of files that does not belong together is refused before any message is read, and both
// files stay as they were.
TEST_F(MessageImporterTest, PairThatDoesNotBelongTogetherStopsBeforeAnyMessage) {
  ASSERT_EQ(ImportOutcome::kDone, Run(Export(Message())));
  const std::string table0 = files.Contents(kTable), memo0 = files.Contents(kMemo);
  const std::string foreignMemo = "no es el fichero de memos de la tabla";
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> damage;
    const char* refused;  // the file named
    std::string reason;
  } cases[] = {
      {"MSG.DBT missing while MSG.DBF counts records", [](auto& disk) { (void)disk.Remove(kMemo); }, kMemo,
       "no existe, y MSG.DBF tiene registros"},
      {"MSG.DBT a directory",
       [](auto& disk) {
         (void)disk.Remove(kMemo);
         disk.AddDirectory(kMemo);
       },
       kMemo, foreignMemo},
      {"MSG.DBT another file", [](auto& disk) { disk.SetContents(kMemo, std::string(3000, 'x')); }, kMemo, foreignMemo},
      {"MSG.DBT cannot be opened", [](auto& disk) { disk.FailOpen(kMemo); }, kMemo, "Permission denied"},
      {"MSG.DBT ends before the last memo", [](auto& disk) { disk.Truncate(kMemo, 400); }, kMemo, foreignMemo},
      {"MSG.DBF of another layout",
       [&](auto& disk) { disk.SetContents(kTable, std::string(table0).replace(0, 1, "\x03")); }, kTable,
       "no es una tabla de mensajes"},
      {"MSG.DBF locked by another program", [](auto& disk) { disk.HoldLockElsewhere(kTable); }, kTable,
       "Resource temporarily unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.AddDirectory("/mail");
    disk.SetContents(kTable, table0);
    disk.SetContents(kMemo, memo0);
    disk.SetContents(kExport, Export(Message()));
    c.damage(disk);
    const std::string table = disk.Contents(kTable), memo = disk.Contents(kMemo);
    console.Clear();
    errors.Clear();
    ASSERT_EQ(ImportOutcome::kStorageFailed,
              RunImport({{kExport}, /*deleteAfter=*/true}, kProgram, disk, clock, console, errors));
    EXPECT_EQ(std::string("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n") +
                  "Leyendo el fichero /in/export.txt\n" + "Escribiendo el fichero /mail/MSG.DBF\n\n" +
                  "Error abriendo el fichero " + c.refused + "\n",
              console.Output());
    EXPECT_EQ(std::string("loadmsg: ") + c.refused + ": " + c.reason + "\n", errors.Output());
    EXPECT_EQ(table, disk.Contents(kTable));
    EXPECT_EQ(memo, disk.Contents(kMemo));
    EXPECT_TRUE(disk.Exists(kExport));
  }
}

TEST_F(MessageImporterTest, DeletesTheExportOnlyWhenEverythingWasStored) {
  const struct {
    const char* name;
    std::string text;
    bool deleted;
  } cases[] = {
      {"all stored", Export(Message()) + Export(Message()), true},
      {"empty", "", true},
      {"blank lines only", "  \r\n\r\n\t\r\n", true},
      {"stray text", "Listado de mensajes\r\n" + Export(Message()), false},
      {"no separator the import knows", "== NOTICIA ==\r\nFrom: x\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kTable);
    files.Remove(kMemo);
    console.Clear();
    ASSERT_EQ(ImportOutcome::kDone, Run(c.text, {{kExport}, /*deleteAfter=*/true}));
    EXPECT_EQ(!c.deleted, files.Exists(kExport));
    const std::string last = c.deleted ? "\nBorrando el fichero /in/export.txt\n"
                                       : "\nNo se borra el fichero /in/export.txt: hay mensajes sin guardar\n";
    EXPECT_EQ(last, console.Output().substr(console.Output().size() - last.size()));
  }
}

TEST_F(MessageImporterTest, ExportThatCannotBeOpenedIsReported) {
  files.AddDirectory("/in/exports");
  files.SetContents("/in/locked.txt", Export(Message()));
  files.FailOpen("/in/locked.txt");
  const struct {
    ImportRequest request;
    const char* reason;
  } cases[] = {
      {{{"/in/missing.txt"}}, "No such file or directory"},
      {{{""}, /*deleteAfter=*/true}, "No such file or directory"},
      {{{"/in/exports"}}, "Is a directory"},
      {{{"/in/locked.txt"}, /*deleteAfter=*/true}, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.exportNames.front());
    console.Clear();
    errors.Clear();
    EXPECT_EQ(ImportOutcome::kExportFailed, RunImport(c.request, kProgram, files, clock, console, errors));
    EXPECT_EQ("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\nError abriendo el fichero " +
                  c.request.exportNames.front() + "\n",
              console.Output());
    EXPECT_EQ("loadmsg: " + c.request.exportNames.front() + ": " + c.reason + "\n", errors.Output());
  }
  EXPECT_TRUE(files.Exists("/in/locked.txt"));
  // Names are used as typed: a lower-case name is not another file's.
  files.SetContents("/in/EXPORT.TXT", Export(Message()));
  console.Clear();
  EXPECT_EQ(ImportOutcome::kExportFailed,
            RunImport({{"/in/export.TXT"}, /*deleteAfter=*/true}, kProgram, files, clock, console));
  EXPECT_TRUE(files.Exists("/in/EXPORT.TXT"));
  EXPECT_FALSE(files.Exists(kTable));
}

TEST_F(MessageImporterTest, TableThatCannotBeOpenedStopsBeforeAnyMessage) {
  files.SetContents(kTable, "not a dBase table at all, but something else entirely");
  ASSERT_EQ(ImportOutcome::kStorageFailed, Run(Export(Message()), {{kExport}, /*deleteAfter=*/true}));
  EXPECT_EQ(std::string("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n") +
                "Leyendo el fichero /in/export.txt\n" + "Escribiendo el fichero /mail/MSG.DBF\n\n" +
                "Error abriendo el fichero /mail/MSG.DBF\n",
            console.Output());
  EXPECT_EQ("loadmsg: /mail/MSG.DBF: no es una tabla de mensajes\n", errors.Output());
  EXPECT_EQ("not a dBase table at all, but something else entirely", files.Contents(kTable));
  EXPECT_FALSE(files.Exists(kMemo));
  EXPECT_TRUE(files.Exists(kExport));
}

// A file of the archive that could not be made names its directory when the directory is missing
// or refuses new files; any other failure names the file.
TEST_F(MessageImporterTest, ArchiveDirectoryThatIsMissingOrRefusesFilesIsNamed) {
  ASSERT_EQ(ImportOutcome::kDone, Run(Export(Message())));
  const std::string table0 = files.Contents(kTable);
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> setUp;
    bool created;       // the line "Creando el fichero" comes first
    const char* named;  // on the error line and the reason line
    const char* reason;
  } cases[] = {
      {"a directory that is not there",
       [](auto& disk) { disk.FailCreate(kMemo); },  // the twin makes files anywhere: here it may not
       false, "/mail", "Permission denied"},
      {"a directory the user may not write to",
       [](auto& disk) {
         disk.AddDirectory("/mail");
         disk.FailCreate(kMemo);
       },
       false, "/mail", "Permission denied"},
      {"MSG.DBT there, MSG.DBF not to be made",
       [](auto& disk) {
         disk.AddDirectory("/mail");
         disk.SetContents(kMemo, std::string(512, '\0'));
         disk.FailCreate(kTable);
       },
       true, "/mail", "Permission denied"},
      {"a disk that fails while MSG.DBT is made",
       [](auto& disk) {
         disk.AddDirectory("/mail");
         disk.CutPowerAt(0);
       },
       false, kMemo, "Input/output error"},
      {"MSG.DBF there, not to be opened",
       [&](auto& disk) {
         disk.AddDirectory("/mail");
         disk.SetContents(kTable, table0);
         disk.FailOpen(kTable);
       },
       false, kTable, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kExport, Export(Message()));
    c.setUp(disk);
    console.Clear();
    errors.Clear();
    ASSERT_EQ(ImportOutcome::kStorageFailed,
              RunImport({{kExport}, /*deleteAfter=*/true}, kProgram, disk, clock, console, errors));
    EXPECT_EQ(std::string("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n") +
                  "Leyendo el fichero /in/export.txt\n" + (c.created ? "Creando el fichero /mail/MSG.DBF\n" : "") +
                  "Escribiendo el fichero /mail/MSG.DBF\n\n" + "Error abriendo el fichero " + c.named + "\n",
              console.Output());
    EXPECT_EQ(std::string("loadmsg: ") + c.named + ": " + c.reason + "\n", errors.Output());
    EXPECT_TRUE(disk.Exists(kExport));
  }
}

// Several exports go into the one table in the order given, each with its own lines; one that
// cannot be opened is told, with its reason right after its line, and the next one is read. With -d
// each export whose messages were all stored goes, once the table is committed.
TEST_F(MessageImporterTest, SeveralExportsGoIntoOneTableInTheirOrder) {
  Message first, second, rejected, third;
  first.subject = "Uno";
  second.subject = "Dos";
  rejected.date = "13 Apr 96";
  third.area = "PROGRAMACION";
  third.subject = "Tres";
  files.SetContents("/in/a.txt", Export(first) + Export(second));
  files.SetContents("/in/b.txt", Export(rejected) + Export(third));
  files.SetContents("/in/c.txt", "");
  const ImportRequest request{{"/in/a.txt", "/in/missing.txt", "/in/b.txt", "/in/c.txt"}, /*deleteAfter=*/true};
  // Standard output and standard error on one terminal.
  ASSERT_EQ(ImportOutcome::kExportFailed, RunImport(request, kProgram, files, clock, console, console));
  EXPECT_EQ(std::string("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n") +
                "Leyendo el fichero /in/a.txt\n"
                "Creando el fichero /mail/MSG.DBF\n"
                "Escribiendo el fichero /mail/MSG.DBF\n\n"
                "NOTICIA: Uno\n"
                "NOTICIA: Dos\n"
                "Error abriendo el fichero /in/missing.txt\n"
                "loadmsg: /in/missing.txt: No such file or directory\n"
                "Leyendo el fichero /in/b.txt\n"
                "Error leyendo FECHA en mensaje del \xA0rea NOTICIA\n"  // área
                "PROGRAMACION: Tres\n"
                "\nRevise la secci\xA2n [Fecha] de /mail/SNAPMSG.INI. Mensajes sin fecha legible: 1\n"  // sección
                "Leyendo el fichero /in/c.txt\n"
                "\nBorrando el fichero /in/a.txt\n"
                "\nNo se borra el fichero /in/b.txt: hay mensajes sin guardar\n"
                "\nBorrando el fichero /in/c.txt\n"
                "\n3 mensajes guardados, 1 rechazados\n",
            console.Output());
  const auto records = Records();
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(Field("Uno", 75), records[0].subject);
  EXPECT_EQ(Field("Dos", 75), records[1].subject);
  EXPECT_EQ(Field("PROGRAMACION", 30), records[2].area);
  EXPECT_FALSE(files.Exists("/in/a.txt"));
  EXPECT_TRUE(files.Exists("/in/b.txt"));
  EXPECT_FALSE(files.Exists("/in/c.txt"));

  // Without -d, every export stays; the outcome is the worst of them.
  const struct {
    std::vector<std::string> later;
    ImportOutcome outcome;
  } cases[] = {
      {{"/in/b.txt"}, ImportOutcome::kDone},
      {{"/in/missing.txt", "/in/b.txt"}, ImportOutcome::kExportFailed},
      {{"/in/b.txt", "/in/missing.txt"}, ImportOutcome::kExportFailed},
  };
  files.SetContents("/in/a.txt", Export(first));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.later.front());
    console.Clear();
    ImportRequest again{{"/in/a.txt"}};
    again.exportNames.insert(again.exportNames.end(), c.later.begin(), c.later.end());
    EXPECT_EQ(c.outcome, RunImport(again, kProgram, files, clock, console, errors));
    const std::string last = "\n2 mensajes guardados, 1 rechazados\n";
    EXPECT_EQ(last, console.Output().substr(console.Output().size() - last.size()));
    EXPECT_TRUE(files.Exists("/in/a.txt"));
    EXPECT_TRUE(files.Exists("/in/b.txt"));
  }
}

// A read error ends its export only: what was read whole of it is stored, the message it cut is
// neither stored nor told, the export stays, and the next export is read.
TEST_F(MessageImporterTest, ReadErrorInOneExportLetsTheNextOneBeRead) {
  Message big, next;
  big.body.assign(500, std::string(80, 'b'));  // 41 KB: the fifth message is cut by the read error
  next.area = "OTRA";
  next.subject = "Siguiente";
  std::string text;
  for (int index = 0; index < 6; ++index) text += Export(big);
  files.SetContents("/in/a.txt", text);
  files.FailReadsAfter("/in/a.txt", 200 * 1024);
  files.SetContents("/in/b.txt", Export(next));
  const ImportRequest request{{"/in/a.txt", "/in/b.txt"}, /*deleteAfter=*/true};
  ASSERT_EQ(ImportOutcome::kExportFailed, RunImport(request, kProgram, files, clock, console, errors));
  std::string progress;
  for (int index = 0; index < 4; ++index) progress += "NOTICIA: Hola a todos\n";
  EXPECT_EQ(std::string("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n") + "Leyendo el fichero /in/a.txt\n" +
                "Creando el fichero /mail/MSG.DBF\n" + "Escribiendo el fichero /mail/MSG.DBF\n\n" + progress +
                "Error leyendo el fichero /in/a.txt\n" + "Leyendo el fichero /in/b.txt\n" + "OTRA: Siguiente\n" +
                "\nBorrando el fichero /in/b.txt\n" + "\n5 mensajes guardados, 0 rechazados\n",
            console.Output());
  EXPECT_EQ("loadmsg: /in/a.txt: Input/output error\n", errors.Output());
  EXPECT_TRUE(files.Exists("/in/a.txt"));
  EXPECT_FALSE(files.Exists("/in/b.txt"));
  const msgdb::ArchiveReading reading = msgdb::ReadArchive(files.Contents(kTable), files.Contents(kMemo));
  ASSERT_TRUE(reading.IsSound()) << reading.problem;
  ASSERT_EQ(5u, reading.count);
  for (std::size_t index = 0; index < 4; ++index) EXPECT_EQ(500u * 82, reading.memos[index].size());
  EXPECT_EQ(Field("OTRA", 30), Records()[4].area);
}

// Once the archive fails, nothing more can be stored: no later export is read, and only an export
// read whole before the failure, whose records were all committed, goes with -d.
TEST_F(MessageImporterTest, ArchiveFailureStopsTheRun) {
  Message small, big;
  small.area = "PRIMERO";
  big.body.assign(msgdb::kMessageBatchBytes * 45 / 100 / 87, std::string(85, 'b'));
  std::string bigExport;
  for (int index = 0; index < 8; ++index) bigExport += Export(big);
  const ImportRequest request{{"/in/a.txt", "/in/b.txt", "/in/c.txt"}, /*deleteAfter=*/true};

  // A table that is refused: not even the first export is read.
  platform::MemoryFileSystem refusing;
  refusing.AddDirectory("/mail");
  refusing.SetContents(kTable, "not a dBase table at all, but something else entirely");
  for (const char* name : {"/in/a.txt", "/in/b.txt", "/in/c.txt"}) refusing.SetContents(name, Export(small));
  ASSERT_EQ(ImportOutcome::kStorageFailed, RunImport(request, kProgram, refusing, clock, console, errors));
  EXPECT_EQ(std::string("LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n") + "Leyendo el fichero /in/a.txt\n" +
                "Escribiendo el fichero /mail/MSG.DBF\n\n" + "Error abriendo el fichero /mail/MSG.DBF\n" +
                "\n0 mensajes guardados, 0 rechazados\n",
            console.Output());
  EXPECT_EQ("loadmsg: /mail/MSG.DBF: no es una tabla de mensajes\n", errors.Output());
  for (const char* name : {"/in/a.txt", "/in/b.txt", "/in/c.txt"}) EXPECT_TRUE(refusing.Exists(name)) << name;

  // The disk fills up while the second export is read: in the second batch, after the first one
  // with the first export's record, or in the first batch already.
  const struct {
    const char* name;
    long memoBytes;
    std::uint32_t stored;  // the records that reach the archive, at the least
    std::string line;      // the first export's with -d
  } cases[] = {
      {"in the second batch", static_cast<long>(msgdb::kMessageBatchBytes * 3 / 2), 2,
       "\nBorrando el fichero /in/a.txt\n"},
      {"in the first batch", static_cast<long>(msgdb::kMessageBatchBytes / 10), 0,
       "\nNo se borra el fichero /in/a.txt: hay mensajes sin guardar\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem full;
    full.AddDirectory("/mail");
    full.LimitGrowth(kMemo, c.memoBytes);
    full.SetContents("/in/a.txt", Export(small));
    full.SetContents("/in/b.txt", bigExport);
    full.SetContents("/in/c.txt", Export(small));
    console.Clear();
    errors.Clear();
    ASSERT_EQ(ImportOutcome::kStorageFailed, RunImport(request, kProgram, full, clock, console, errors));
    const msgdb::ArchiveReading reading = msgdb::ReadArchive(full.Contents(kTable), full.Contents(kMemo));
    ASSERT_TRUE(reading.IsSound()) << reading.problem;
    ASSERT_GE(reading.count, c.stored);
    ASSERT_LT(reading.count, c.stored == 0 ? 1u : 9u);
    const std::string& output = console.Output();
    const std::string last = "Error grabando el fichero /mail/MSG.DBT\n" + c.line + "\n" +
                             std::to_string(reading.count) + " mensajes guardados, 0 rechazados\n";
    EXPECT_EQ(last, output.substr(output.size() - last.size()));
    EXPECT_EQ(std::string::npos, output.find("/in/c.txt"));
    EXPECT_EQ("", errors.Output());
    EXPECT_EQ(c.stored == 0, full.Exists("/in/a.txt"));
    EXPECT_TRUE(full.Exists("/in/b.txt"));
    EXPECT_TRUE(full.Exists("/in/c.txt"));
  }
}

TEST_F(MessageImporterTest, WriteFailureStopsTheImportAndKeepsWhatWasStored) {
  // Messages of about 0.45 batches, so that they go out to the files in several batches.
  const std::size_t lines = msgdb::kMessageBatchBytes * 45 / 100 / 87;
  Message big;
  big.body.assign(lines, std::string(85, 'b'));
  std::string text;
  for (int index = 0; index < 8; ++index) text += Export(big);
  const struct {
    const char* name;
    const char* failing;
    long budget;
    std::string line;
  } cases[] = {
      // The disk fills up while the table's records go out, or while the memos do.
      {"record", kTable, 2 * 209 + 100, "Error grabando el fichero /mail/MSG.DBF\n"},
      {"memo", kMemo, static_cast<long>(msgdb::kMessageBatchBytes * 3 / 2),
       "Error grabando el fichero /mail/MSG.DBT\n"},
      {"memo at the end", kMemo, static_cast<long>(8 * lines * 87 + 3 * 512),
       "Error grabando el fichero /mail/MSG.DBT\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.LimitGrowth(c.failing, c.budget);
    disk.SetContents(kExport, text);
    console.Clear();
    ASSERT_EQ(ImportOutcome::kStorageFailed,
              RunImport({{kExport}, /*deleteAfter=*/true}, kProgram, disk, clock, console));
    const std::string& output = console.Output();
    EXPECT_EQ(c.line, output.substr(output.size() - c.line.size()));
    EXPECT_TRUE(disk.Exists(kExport));

    // Some records were stored before the failure, each of them with its whole memo, nothing behind
    // them; and a progress line was printed for each of them, and for no other message.
    const msgdb::ArchiveReading reading = msgdb::ReadArchive(disk.Contents(kTable), disk.Contents(kMemo));
    ASSERT_TRUE(reading.IsSound()) << reading.problem;
    EXPECT_TRUE(reading.endsCleanly);
    EXPECT_GE(reading.count, 1u);
    EXPECT_LT(reading.count, 8u);
    for (const std::string& memo : reading.memos) EXPECT_EQ(lines * 87, memo.size());
    std::size_t progressLines = 0;
    for (auto at = output.find("NOTICIA: Hola a todos\n"); at != std::string::npos;
         at = output.find("NOTICIA: Hola a todos\n", at + 1)) {
      ++progressLines;
    }
    EXPECT_EQ(reading.count, progressLines);
  }
}

TEST_F(MessageImporterTest, DatesFollowTheSettingsFileBesideTheProgram) {
  files.SetContents("/mail/SNAPMSG.INI",
                    "[Fecha]\r\nSeparador=/\r\nComienzo=66\r\nFormato=mda\r\nMes1=Enero ; enero\r\n");
  Message message;
  message.date = "  Enero/05/1994";  // from 66, after two more blanks
  ASSERT_EQ(ImportOutcome::kDone, Run(Export(message) + Export(Message())));
  const auto records = Records();
  ASSERT_EQ(1u, records.size());  // the default layout no longer reads
  EXPECT_EQ("19940105", records[0].date);
  EXPECT_NE(std::string::npos, console.Output().find("Error leyendo FECHA"));
}

// Random exports, made of pieces that look like the real thing: the import never crashes and
// never leaves a table that its own check refuses.
TEST_F(MessageImporterTest, SurvivesRandomExports) {
  const std::string pieces[] = {Separator("NOTICIA"),
                                Separator("", '\xC4'),
                                FromLine("a", "b", "05 Ene 94"),
                                "  To  : x\r\n",
                                "  Subj: y\r\n",
                                std::string(120, 'z') + "\r\n",
                                "\r\n",
                                std::string("\0\x1A\r", 3),
                                "\n",
                                ":::::::::\r\n"};
  std::uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int count = static_cast<int>(next() % 40);
    for (int index = 0; index < count; ++index) {
      if (next() % 5 == 0) {
        text += static_cast<char>(next() >> 24);
      } else {
        text += pieces[(next() >> 16) % (sizeof pieces / sizeof pieces[0])];
      }
    }
    platform::MemoryFileSystem disk;
    disk.SetContents(kExport, text);
    platform::RecordingConsole quiet;
    ASSERT_EQ(ImportOutcome::kDone, RunImport({{kExport}}, kProgram, disk, clock, quiet));
    ASSERT_EQ(ImportOutcome::kDone, RunImport({{kExport}}, kProgram, disk, clock, quiet));  // reopens what it wrote
  }
}

// Zero bytes stay as they were read; every CR is dropped wherever it stands, so that an export
// converted to CR LF twice (CR CR LF) reads as its CR LF twin.
TEST_F(MessageImporterTest, BodiesKeepZeroBytesAndLoseEveryCarriageReturn) {
  Message message;
  message.body = {std::string("cero \0 en medio", 15), "un CR\rsolo", "fin\r"};
  ASSERT_EQ(ImportOutcome::kDone, Run(Export(message)));
  const auto records = Records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(std::string("cero \0 en medio\r\nun CRsolo\r\nfin\r\n", 33), MemoAt(records[0].text));
}

TEST_F(MessageImporterTest, ReadErrorStopsTheImportAndKeepsWhatWasStored) {
  Message big;
  big.body.assign(500, std::string(80, 'b'));  // 41 KB: the fifth message is cut by the read error
  std::string text;
  for (int index = 0; index < 6; ++index) text += Export(big);
  files.SetContents(kExport, text);
  files.FailReadsAfter(kExport, 200 * 1024);
  ASSERT_EQ(ImportOutcome::kExportFailed,
            RunImport({{kExport}, /*deleteAfter=*/true}, kProgram, files, clock, console, errors));
  const std::string& output = console.Output();
  const std::string last = "Error leyendo el fichero /in/export.txt\n";
  EXPECT_EQ(last, output.substr(output.size() - last.size()));
  EXPECT_EQ("loadmsg: /in/export.txt: Input/output error\n", errors.Output());
  EXPECT_TRUE(files.Exists(kExport));
  const msgdb::ArchiveReading reading = msgdb::ReadArchive(files.Contents(kTable), files.Contents(kMemo));
  ASSERT_TRUE(reading.IsSound()) << reading.problem;
  EXPECT_EQ(4u, reading.count);  // the messages read whole before the error; not the one it cut
  for (const std::string& memo : reading.memos) EXPECT_EQ(500u * 82, memo.size());

  // When the closing of the table fails after a read error as well, both are told, and the failure
  // of the archive decides the outcome.
  files.FailReadsAfter(kExport, 200 * 1024);
  files.FailClose(kTable);
  console.Clear();
  ASSERT_EQ(ImportOutcome::kStorageFailed,
            RunImport({{kExport}, /*deleteAfter=*/true}, kProgram, files, clock, console));
  const std::string both =
      "Error grabando el fichero /mail/MSG.DBF\nError leyendo el fichero /in/export.txt\n"
      "loadmsg: /in/export.txt: Input/output error\n";
  EXPECT_EQ(both, console.Output().substr(console.Output().size() - both.size()));
  EXPECT_TRUE(files.Exists(kExport));
}

TEST_F(MessageImporterTest, ExportThatCannotBeDeletedIsReported) {
  files.FailRemove(kExport);
  ASSERT_EQ(ImportOutcome::kExportFailed, Run(Export(Message()), {{kExport}, /*deleteAfter=*/true}));
  EXPECT_EQ(Opening() + "NOTICIA: Hola a todos\n" + "\nBorrando el fichero /in/export.txt\n" +
                "Error borrando el fichero /in/export.txt\n",
            console.Output());
  EXPECT_EQ("loadmsg: /in/export.txt: Permission denied\n", errors.Output());
  EXPECT_TRUE(files.Exists(kExport));
  EXPECT_EQ(1u, Records().size());
}

// A power cut at every operation of an import of three messages into an archive of one: the
// archive holds the one, or all four, each with its own body; and the next import works.
TEST_F(MessageImporterTest, PowerCutAnywhereLeavesAWholeArchive) {
  ASSERT_EQ(ImportOutcome::kDone, Run(Export(Message())));
  const std::string table0 = files.Contents(kTable), memo0 = files.Contents(kMemo);
  std::string text;
  for (const char* subject : {"dos", "tres", "cuatro"}) {
    Message message;
    message.subject = subject;
    message.body = {subject};
    text += Export(message);
  }
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << ", pattern " << pattern);
      platform::MemoryFileSystem disk;
      disk.SetContents(kTable, table0);
      disk.SetContents(kMemo, memo0);
      disk.SetContents(kExport, text);
      disk.CutPowerAt(cut);
      platform::RecordingConsole quiet;
      (void)RunImport({{kExport}}, kProgram, disk, clock, quiet);  // whatever the disk let it do
      ranToTheEnd = !disk.PowerIsOff();
      disk.RestorePower([pattern](int change) { return pattern == 1 || (pattern == 2 && change % 3 != 1); });
      const msgdb::ArchiveReading reading = msgdb::ReadArchive(disk.Contents(kTable), disk.Contents(kMemo));
      ASSERT_TRUE(reading.IsSound()) << reading.problem;
      ASSERT_TRUE(reading.count == 1 || reading.count == 4) << reading.count;
      const std::vector<std::string> bodies = {"Primera linea\r\nSegunda linea\r\n", "dos\r\n", "tres\r\n",
                                               "cuatro\r\n"};
      for (std::uint32_t index = 0; index < reading.count; ++index) EXPECT_EQ(bodies[index], reading.memos[index]);
      ASSERT_EQ(ImportOutcome::kDone, RunImport({{kExport}}, kProgram, disk, clock, quiet));
      const msgdb::ArchiveReading after = msgdb::ReadArchive(disk.Contents(kTable), disk.Contents(kMemo));
      ASSERT_TRUE(after.IsSound()) << after.problem;
      EXPECT_TRUE(after.endsCleanly);
      EXPECT_EQ(reading.count + 3, after.count);
    }
  }
}

// The same on a disk that writes a page of 4 KiB at a time and may keep any page of what was not
// made durable, for an import of 40 messages into an archive of 18, whose records and memos cross
// pages: python3-dbf and our programs, which go by the count, and python3-dbfread, which reads
// records up to the 0x1A whatever the count, each find the 18 or all 58, whole.
TEST_F(MessageImporterTest, PowerCutWithTornPagesLeavesWholeRecordsForEveryReader) {
  std::string earlier, text;
  for (int index = 1; index <= 58; ++index) {
    Message message;
    message.subject = "Mensaje " + std::to_string(index);
    message.body = std::vector<std::string>(6, std::string(80, 'a' + index % 26));
    (index <= 18 ? earlier : text) += Export(message);
  }
  ASSERT_EQ(ImportOutcome::kDone, Run(earlier));
  const std::string table0 = files.Contents(kTable), memo0 = files.Contents(kMemo);
  platform::RecordingConsole quiet;
  platform::MemoryFileSystem whole;
  whole.SetContents(kTable, table0);
  whole.SetContents(kMemo, memo0);
  whole.SetContents(kExport, text);
  ASSERT_EQ(ImportOutcome::kDone, RunImport({{kExport}}, kProgram, whole, clock, quiet));
  const msgdb::ArchiveReading complete = msgdb::ReadArchive(whole.Contents(kTable), whole.Contents(kMemo));
  ASSERT_EQ(58u, complete.count);
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << ", pattern " << pattern);
      platform::MemoryFileSystem disk;
      disk.SetContents(kTable, table0);
      disk.SetContents(kMemo, memo0);
      disk.SetContents(kExport, text);
      disk.TearWritesInto(4096);
      disk.CutPowerAt(cut);
      (void)RunImport({{kExport}}, kProgram, disk, clock, quiet);  // whatever the disk let it do
      ranToTheEnd = !disk.PowerIsOff();
      disk.RestorePower([pattern](int piece) { return pattern == 1 || (pattern == 2 && piece % 2 == 0); });
      const std::string table = disk.Contents(kTable), memo = disk.Contents(kMemo);
      const msgdb::ArchiveReading reading = msgdb::ReadArchive(table, memo);
      ASSERT_TRUE(reading.IsSound()) << reading.problem;
      ASSERT_TRUE(reading.count == 18 || reading.count == 58) << reading.count;
      const msgdb::EndByteReading scanned = msgdb::ReadToEndByte(table, memo);
      ASSERT_TRUE(scanned.problem.empty()) << scanned.problem;
      ASSERT_TRUE(scanned.records.size() == 18 || scanned.records.size() == 58) << scanned.records.size();
      for (std::size_t index = 0; index < scanned.records.size(); ++index) {
        EXPECT_EQ(complete.records[index], scanned.records[index]) << index;
        EXPECT_EQ(complete.memos[index], scanned.memos[index]) << index;
      }
    }
  }
}

// The same messages written in CP437 with CR LF, in UTF-8 with LF, and in UTF-8 with a byte-order
// mark give the same MSG.DBF and MSG.DBT byte for byte (the clock is fixed, so even the date of the
// last update agrees), and the same lines. Accents stand before the address and the date, whose
// positions count characters, not bytes.
TEST_F(MessageImporterTest, Utf8ExportsGiveTheArchiveOfTheCp437Export) {
  Message first;
  first.area = "ESPA\xA5OL";                               // ESPAÑOL
  first.from = "Jos\x82 Mu\xA4oz";                         // José Muñoz
  first.subject = "\xDA\xC4\xC4 Reuni\xA2n \xC4\xC4\xBF";  // ┌── Reunión ──┐
  first.body = {"\xA8Qu\x82 tal la l\xA1nea?", std::string(100, '\xCD') + " fin", "\xE1\xE2\xE3 \xFB"};
  Message second;
  second.to = "Nu\xA4o G\xA2mez";  // Nuño Gómez
  const std::string cp437 = "Listado del \xA0rea\r\n" + Export(first) + Export(second);
  std::string lineFeeds;
  for (const char c : cp437) {
    if (c != '\r') lineFeeds += c;
  }
  ASSERT_EQ(ImportOutcome::kDone, Run(cp437));
  const auto records = Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(Field("Jos\x82 Mu\xA4oz", 35), records[0].from);
  EXPECT_EQ(Field("NODO-ABCD", 15), records[0].address);
  EXPECT_EQ("19940105", records[0].date);
  EXPECT_EQ("\xA8Qu\x82 tal la l\xA1nea?\r\n" + std::string(89, '\xCD') + "\r\n" + std::string(11, '\xCD') +
                " fin\r\n\xE1\xE2\xE3 \xFB\r\n",
            MemoAt(records[0].text));
  const std::string table = files.Contents(kTable), memo = files.Contents(kMemo), output = console.Output();

  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"UTF-8 with LF", Utf8Twin(lineFeeds)},
      {"UTF-8 with a byte-order mark and CR LF", "\xEF\xBB\xBF" + Utf8Twin(cp437)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kTable);
    files.Remove(kMemo);
    console.Clear();
    ASSERT_EQ(ImportOutcome::kDone, Run(c.contents));
    EXPECT_EQ(table, files.Contents(kTable));
    EXPECT_EQ(memo, files.Contents(kMemo));
    EXPECT_EQ(output, console.Output());
  }
}

// The forms the editor writes its exports in, each holding the same messages as its versions lay
// them out.
enum class Form { kClassic, kCrCrLf, kBox79, kEquals79, kTemplate, kWide96, kFormFeeds };

// A top line with the area at the right: `width` line characters, the area ending at W-3.
std::string RightTopLine(const std::string& area, std::size_t width, char line) {
  std::string text(width, line);
  text.replace(width - 3 - area.size(), area.size() + 2, " " + area + " ");
  return text;
}

// `text` padded with blanks until its UTF-8 form is `bytes` long: the later versions align their
// UTF-8 exports by bytes.
std::string PaddedInUtf8Bytes(std::string text, std::size_t bytes) {
  while (Utf8Twin(text).size() < bytes) text += ' ';
  return text;
}

std::string InForm(Form form, const std::vector<Message>& messages) {
  const bool wide = form == Form::kWide96;
  std::string text;
  for (const Message& message : messages) {
    std::vector<std::string> lines;
    switch (form) {
      case Form::kClassic:
      case Form::kCrCrLf:
      case Form::kFormFeeds:
        lines.push_back((form == Form::kFormFeeds && !text.empty() ? "\x0C" : "") +
                        RightTopLine(message.area, 80, '\xCD'));
        break;
      case Form::kBox79:
        lines.push_back(RightTopLine(message.area, 79, '\xC4'));
        break;
      case Form::kEquals79:
        lines.push_back(RightTopLine(message.area, 79, '='));
        break;
      case Form::kTemplate:
        lines.push_back("= " + message.area + " (" + message.address + ") ");
        lines.back().resize(79, '=');
        break;
      case Form::kWide96:
        lines.push_back(RightTopLine(message.area, 96, '\xCD'));
        break;
    }
    lines.push_back(Padded(" Msg  : 1 of 2", wide ? 96 : 0));
    if (form == Form::kTemplate) {
      lines.push_back(PaddedInUtf8Bytes(PaddedInUtf8Bytes(" From : " + message.from, 44) + message.address, 60) +
                      "05 Jan 94 21:05:32");
    } else if (form == Form::kClassic || form == Form::kCrCrLf || form == Form::kFormFeeds) {
      lines.push_back(Padded(Padded(" From : " + message.from, 44) + message.address, 64) + message.date);
    } else if (wide) {
      lines.push_back(Padded(Padded(" From : " + message.from, 44) + message.address, 60) + "Wed 05 Jan 94 21:46");
    } else {
      lines.push_back(Padded(Padded(" From : " + message.from, 44) + message.address, 60) + "05 Jan 94  17:56:00");
    }
    lines.push_back(" To   : " + message.to);
    lines.push_back(Padded(" Subj : " + message.subject, wide ? 96 : 0));
    const bool equals = form == Form::kTemplate || form == Form::kEquals79;
    lines.push_back(std::string(wide ? 96 : lines.front().size() == 79 ? 79 : 80, equals ? '=' : '\xC4'));
    lines.insert(lines.end(), message.body.begin(), message.body.end());
    if (form == Form::kFormFeeds) lines.push_back("");  // the option leaves an empty line behind each body
    const char* lineEnd = form == Form::kCrCrLf ? "\r\r\n" : form == Form::kTemplate ? "\n" : "\r\n";
    for (const std::string& line : lines) text += line + lineEnd;
  }
  return form == Form::kTemplate ? Utf8Twin(text) : text;
}

// The same messages in every form give the same MSG.DBF and MSG.DBT byte for byte, and the same
// lines: the forms of the editor's versions, widths from 79 to 96, '=' lines and the area at the
// left, dates with a weekday, with seconds, in English and from column 60, UTF-8 aligned by bytes
// (the address at 42 and the date at 58 in characters), and a line of '=' or of box characters in
// a body, which stays in it.
TEST_F(MessageImporterTest, EveryExportFormGivesTheSameArchive) {
  Message first;
  first.from = "Jos\x82 Mu\xA4oz";  // José Muñoz
  first.address = "2:341/14";
  first.to = "Todos";
  first.subject = "Reuni\xA2n de sysops";
  first.body = {"Hola a todos,", "", std::string(100, 'x'),
                "El s\xA0"
                "bado.",
                std::string(79, '=')};
  Message second;
  second.area = "R34.CHARLA";
  second.from = "Ivan Petrov";
  second.address = "2:5020/23";
  second.body = {"Saludos", std::string(79, '\xC4'), std::string(80, '=')};
  ASSERT_EQ(ImportOutcome::kDone, Run(InForm(Form::kClassic, {first, second})));
  ASSERT_EQ(2u, Records().size());
  EXPECT_EQ("19940105", Records()[0].date);
  const std::string table = files.Contents(kTable), memo = files.Contents(kMemo), output = console.Output();

  const struct {
    const char* name;
    Form form;
  } cases[] = {{"CR CR LF", Form::kCrCrLf},
               {"79 columns of box lines", Form::kBox79},
               {"79 columns of '='", Form::kEquals79},
               {"the write template, UTF-8", Form::kTemplate},
               {"96 columns", Form::kWide96}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kTable);
    files.Remove(kMemo);
    console.Clear();
    ASSERT_EQ(ImportOutcome::kDone, Run(InForm(c.form, {first, second})));
    EXPECT_EQ(table, files.Contents(kTable));
    EXPECT_EQ(memo, files.Contents(kMemo));
    EXPECT_EQ(output, console.Output());
  }

  // Form feeds: the same, but for the empty line the option leaves at the end of each body.
  Message firstWithEnd = first, secondWithEnd = second;
  firstWithEnd.body.push_back("");
  secondWithEnd.body.push_back("");
  files.Remove(kTable);
  files.Remove(kMemo);
  ASSERT_EQ(ImportOutcome::kDone, Run(InForm(Form::kClassic, {firstWithEnd, secondWithEnd})));
  const std::string tableWithEnds = files.Contents(kTable), memoWithEnds = files.Contents(kMemo);
  files.Remove(kTable);
  files.Remove(kMemo);
  ASSERT_EQ(ImportOutcome::kDone, Run(InForm(Form::kFormFeeds, {first, second})));
  EXPECT_EQ(tableWithEnds, files.Contents(kTable));
  EXPECT_EQ(memoWithEnds, files.Contents(kMemo));
}

// Characters that CP437 lacks and bytes of no character become '?', one each, and the import goes on:
// the archive is that of the CP437 export with '?' in their places.
TEST_F(MessageImporterTest, Utf8CharactersOutsideCp437BecomeQuestionMarks) {
  Message message;
  message.from = "Jos\x82 @ # ~";  // a euro sign, an emoji, a lead byte without its character
  message.subject = "Precio: 5 @, o ~ 6";
  message.body = {"flecha ^ y corte ~", "fin"};
  Message next;
  next.subject = "Siguiente";
  const std::string marked = Export(message) + Export(next);
  std::string utf8 = Utf8Twin(marked), cp437 = marked;
  for (const auto& [mark, bytes] : {std::pair<char, const char*>{'@', "\xE2\x82\xAC"},
                                    {'#', "\xF0\x9F\x98\x80"},
                                    {'~', "\xC3"},
                                    {'^', "\xE2\x86\x92"}}) {  // →, 0x1A in CP437
    for (std::size_t at; (at = utf8.find(mark)) != std::string::npos;) utf8.replace(at, 1, bytes);
    for (std::size_t at; (at = cp437.find(mark)) != std::string::npos;) cp437[at] = '?';
  }
  ASSERT_EQ(ImportOutcome::kDone, Run(cp437));
  const auto records = Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(Field("Jos\x82 ? ? ?", 35), records[0].from);
  EXPECT_EQ(Field("NODO-ABCD", 15), records[0].address);
  EXPECT_EQ("flecha ? y corte ?\r\nfin\r\n", MemoAt(records[0].text));
  const std::string table = files.Contents(kTable), memo = files.Contents(kMemo);

  files.Remove(kTable);
  files.Remove(kMemo);
  ASSERT_EQ(ImportOutcome::kDone, Run(utf8));
  EXPECT_EQ(table, files.Contents(kTable));
  EXPECT_EQ(memo, files.Contents(kMemo));
}

TEST_F(MessageImporterTest, LastLinesSayWhenNothingWasRecognisedOrDatesDidNotRead) {
  const std::string nothing = "\nNo se ha reconocido ning\xA3n mensaje en el fichero /in/export.txt\n";
  const std::string kept = "\nNo se borra el fichero /in/export.txt: hay mensajes sin guardar\n";
  const std::string deleted = "\nBorrando el fichero /in/export.txt\n";
  const std::string dateError = "Error leyendo FECHA en mensaje del \xA0rea NOTICIA\n";
  const std::string fromError = "Error leyendo FROM en mensaje del \xA0rea NOTICIA\n";
  const std::string message = Export(Message());
  const std::string body = message.substr(message.find('\n') + 1);  // the message without its separator line
  Message english;
  english.date = "13 Apr 96";
  std::string otherLines = std::string(79, '-') + "\r\n";
  otherLines.replace(70, 9, " NOTICIA ");
  const struct {
    const char* name;
    std::string text;
    std::string lines;  // what the run prints after its opening lines
  } cases[] = {
      {"a separator line two characters short", Separator("NOTICIA").substr(2) + body, nothing + kept},
      {"a shifted column", " " + message, nothing + kept},
      {"separator lines of another kind", otherLines + body, nothing + kept},
      {"empty", "", deleted},
      {"blank lines only", "  \r\n\t\r\n\r\n", deleted},
      {"a message", message, "NOTICIA: Hola a todos\n" + deleted},
      {"messages rejected for another line", Separator("NOTICIA") + Separator("NOTICIA"), fromError + fromError + kept},
      {"dates that do not read", Export(english) + message + Export(english),
       dateError + "NOTICIA: Hola a todos\n" + dateError +
           "\nRevise la secci\xA2n [Fecha] de /mail/SNAPMSG.INI. Mensajes sin fecha legible: 2\n" + kept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kTable);
    files.Remove(kMemo);
    console.Clear();
    ASSERT_EQ(ImportOutcome::kDone, Run(c.text, {{kExport}, /*deleteAfter=*/true}));
    EXPECT_EQ(Opening() + c.lines, console.Output());
  }

  // The lines take the user's character set, as every other line does.
  platform::RecordingConsole utf8Console(true);
  files.SetContents(kExport, "Listado\r\n");
  ASSERT_EQ(ImportOutcome::kDone, RunImport({{kExport}}, kProgram, files, clock, utf8Console));
  EXPECT_NE(std::string::npos,
            utf8Console.Output().find("\nNo se ha reconocido ning\xC3\xBAn mensaje en el fichero /in/export.txt\n"));

  // An export whose reading failed may have held messages further on: nothing is said of them.
  std::string text;
  while (text.size() < 300 * 1024) text += "Listado de mensajes\r\n";
  files.SetContents(kExport, text);
  files.FailReadsAfter(kExport, 200 * 1024);
  console.Clear();
  ASSERT_EQ(ImportOutcome::kExportFailed, RunImport({{kExport}}, kProgram, files, clock, console));
  EXPECT_EQ(std::string::npos, console.Output().find("No se ha reconocido"));
}

// The settings installed for editors that write English dates read dates of every month, once
// Comienzo says where they stand, as the file's header tells the user to do.
TEST_F(MessageImporterTest, EnglishSettingsFileReadsEnglishDates) {
  std::ifstream shipped(ENGLISH_SETTINGS_FILE, std::ios::binary);
  ASSERT_TRUE(shipped) << ENGLISH_SETTINGS_FILE;
  std::ostringstream contents;
  contents << shipped.rdbuf();
  const std::string months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (const int column : {64, 60}) {
    SCOPED_TRACE(column);
    std::string settingsFile = contents.str();
    const std::size_t key = settingsFile.find("\nComienzo=64\n");
    ASSERT_NE(std::string::npos, key);
    settingsFile.replace(key, 13, "\nComienzo=" + std::to_string(column) + "\n");
    files.SetContents("/mail/SNAPMSG.INI", settingsFile);
    std::string text;
    for (const std::string& month : months) {
      Message message;
      message.date = "13 " + month + " 96  17:56:00";
      std::string one = Export(message);
      one.erase(one.find(message.date) - (64 - column), 64 - column);  // the date from `column` on
      text += one;
    }
    files.Remove(kTable);
    files.Remove(kMemo);
    console.Clear();
    ASSERT_EQ(ImportOutcome::kDone, Run(text));
    const auto records = Records();
    ASSERT_EQ(12u, records.size());
    for (int month = 1; month <= 12; ++month) {
      EXPECT_EQ("1996" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "13", records[month - 1].date);
    }
    EXPECT_EQ(std::string::npos, console.Output().find("Error"));
  }
}

}  // namespace
}  // namespace import
