#include "dump/dump_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "build_config.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/test_bytes.h"
#include "testing/test_record.h"

namespace dump {
namespace {

using msgdb::MemoFileBytes;
using msgdb::TableHeaderBytes;

// Every archive here is written out by hand from the layout of MSG.DBF and MSG.DBT, byte by byte:
// never by our writer.

// The usage text, and what --help prints, in UTF-8.
const std::string kUsage =
    "uso: dumpmsg [opciones]\n"
    "\n"
    "Muestra los mensajes de MSG.DBF que cumplen todas las condiciones dadas, en el\n"
    "orden en que se guardaron. TEXTO se busca en cualquier parte del campo, sin\n"
    "distinguir may\xC3\xBAsculas, min\xC3\xBAsculas ni acentos: perez encuentra P\xC3\xA9rez, y nunez "  // ú ú é
    "N\xC3\xBA\xC3\xB1"
    "ez.\n"  // Núñez
    "\n"
    "     --area TEXTO: Los mensajes cuya \xC3\xA1rea contiene TEXTO.\n"                            // área
    "     --from TEXTO: Los mensajes cuyo remitente (nombre o direcci\xC3\xB3n) contiene TEXTO.\n"  // dirección
    "     --to TEXTO: Los mensajes cuyo destinatario contiene TEXTO.\n"
    "     --subject TEXTO: Los mensajes cuyo asunto contiene TEXTO.\n"
    "     --text TEXTO: Los mensajes cuyo texto contiene TEXTO.\n"
    "     --since AAAA-MM-DD: Los mensajes de esa fecha o posteriores.\n"
    "     --until AAAA-MM-DD: Los mensajes de esa fecha o anteriores.\n"
    "     --record N: S\xC3\xB3lo el registro N.\n"                                                   // Sólo
    "     --list: Una l\xC3\xADnea por mensaje: registro, fecha, \xC3\xA1rea, remitente y asunto.\n"  // línea, área
    "     --count: S\xC3\xB3lo el n\xC3\xBAmero de mensajes.\n"                                       // Sólo, número
    "     --json: Un objeto JSON por mensaje y l\xC3\xADnea, en UTF-8, con los campos y el texto.\n"  // línea
    "     -o FICHERO: Escribe los mensajes en FICHERO, un fichero nuevo que loadmsg lee.\n"
    "     -h, --help: Muestra esta ayuda.\n"
    "     --version: Muestra la versi\xC3\xB3n del programa.\n"  // versión
    "\n"
    "MSG.DBF, MSG.DBT y SNAPMSG.INI est\xC3\xA1n en el directorio del programa, o en\n"  // están
    "~/.local/share/snapmsg si el programa est\xC3\xA1 en " ARCHIVE_INSTALL_BINDIR       // está; the build's
    " o en el PATH.\n"                                                                   // install directory
    "\n"
    "     SNAPMSG_DIR: El directorio de esos ficheros, en lugar del del programa.\n"
    "\n"
    "C\xC3\xB3"
    "digos de salida:\n"                                                                            // Códigos
    "     0: Mensajes encontrados, o ayuda o versi\xC3\xB3n mostrada.\n"                            // versión
    "     1: Ning\xC3\xBAn mensaje encontrado, o una opci\xC3\xB3n o un valor no v\xC3\xA1lido.\n"  // Ningún, opción,
                                                                                                    // válido
    "     2: El fichero de -o ya existe o no se pudo grabar.\n"
    "     3: No hay archivo, o MSG.DBF o MSG.DBT no se pudo abrir o leer, o est\xC3\xA1 da\xC3\xB1"
    "ado.\n";  // está dañado
const std::string kHelp =
    "DUMPMSG 1.0 - Lectura y b\xC3\xBAsqueda de los mensajes de MSG.DBF\n\n" + kUsage;  // búsqueda

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The 209 bytes of a record: the deletion flag, the fields blank-filled to their widths, and TEXT
// holding `text` right-aligned (a memo's block number, or nothing).
std::string Record(const Fields& fields, const std::string& text, char deletionFlag = ' ') {
  return deletionFlag + Padded(fields.area, 30) + Padded(fields.from, 35) + Padded(fields.address, 15) +
         Padded(fields.date, 8) + Padded(fields.to, 35) + Padded(fields.subject, 75) +
         std::string(10 - text.size(), ' ') + text;
}

// `count` light lines (─) in UTF-8.
std::string LightLine(int count) {
  std::string line;
  for (int index = 0; index < count; ++index) line += "\xE2\x94\x80";
  return line;
}

// The three messages of StoreThree: accented text, control characters in a subject and a body, a
// long body line.
Fields Second() {
  Fields second;
  second.area = "PROGRAMACION";
  second.from =
      "Andr\x82s Ib\xA0\xA4"
      "ez";  // Andrés Ibáñez
  second.address = "2:343/108";
  second.date = "19940212";
  second.subject = "Punteros \x1B[2J lejanos";  // an escape sequence
  return second;
}

Fields Third() {
  Fields third;
  third.area = "HUMOR";
  third.from = "Pedro Ruiz";
  third.date = "19960229";
  third.to =
      "Mar\xA1"
      "a";  // María
  third.subject =
      "El m\xA2"
      "dem y el gato";
  return third;
}

const std::string kFirstBody =
    "Hola a todos,\r\n\r\nEl pr\xA2ximo s\xA0"
    "bado.\r\n";
const std::string kSecondBody = "mov ax, seg buffer\r\n\x07\x1B]0;x\x07\r\n";
const std::string kThirdBody = std::string(89, '=') + "\r\nfin\r\n";

// The three records, the second one's TEXT as given.
std::string ThreeRecords(const std::string& secondText = "2") {
  return TableHeaderBytes(3) + Record(Fields(), "1") + Record(Second(), secondText) + Record(Third(), "3") + "\x1A";
}

// Their memos, in blocks 1 to 3; the third one's end as given.
std::string ThreeMemos(const std::string& thirdEnd = "\x1A\x1A") {
  return MemoFileBytes(4, {{1, kFirstBody + "\x1A\x1A"}, {2, kSecondBody + "\x1A\x1A"}, {3, kThirdBody + thirdEnd}});
}

class DumpRunTest : public ::testing::Test {
 protected:
  void SetArchive(const std::string& table, const std::string& memo) {
    files.SetContents(kTable, table);
    files.SetContents(kMemo, memo);
  }

  void StoreThree() { SetArchive(ThreeRecords(), ThreeMemos()); }

  DumpOutcome Dump(const std::vector<std::string>& arguments, int columns = 0) {
    output.Clear();
    errors.Clear();
    return RunDumpmsg(arguments, kProgram, files, output, errors, columns);
  }

  platform::MemoryFileSystem files;
  platform::RecordingConsole output{true};  // a terminal in a UTF-8 locale
  platform::RecordingConsole errors{true};
};

TEST_F(DumpRunTest, AnswersHelpAndVersionWhereverTheyStandBeforeTheEnd) {
  const struct {
    std::vector<std::string> arguments;
    bool help;  // else the version
  } cases[] = {
      {{"--version"}, false},
      {{"--list", "-h"}, true},
      {{"--bogus", "--help"}, true},  // after an unknown option
      {{"--text", "--help"}, true},   // where an option would take it as its value
      {{"--record", "--version"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(DumpOutcome::kDone, Dump(c.arguments));  // the archive is not even looked for
    EXPECT_EQ(c.help ? kHelp : std::string("dumpmsg 1.0\n"), output.Output());
    EXPECT_EQ("", errors.Output());
  }
  // After '=' it is a text to look for.
  StoreThree();
  EXPECT_EQ(DumpOutcome::kNoneFound, Dump({"--count", "--text=--help"}));
  EXPECT_EQ("0\n", output.Output());
}

TEST_F(DumpRunTest, RefusesABadCommandLineWithItsReason) {
  StoreThree();
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, "dumpmsg: opci\xC3\xB3n desconocida: --bogus\n"},
      {{"--area"}, "dumpmsg: falta el valor de --area\n"},
      {{"--since", "05/01/1994"}, "dumpmsg: fecha no v\xC3\xA1lida en --since: 05/01/1994 (AAAA-MM-DD)\n"},
      {{"--record", "x"}, "dumpmsg: n\xC3\xBAmero de registro no v\xC3\xA1lido: x\n"},
      {{"--list", "-o", "x"}, "dumpmsg: --list, --count, --json y -o no se combinan\n"},
      {{"--json", "--count"}, "dumpmsg: --list, --count, --json y -o no se combinan\n"},
      {{"NOTICIAS"}, "dumpmsg: argumento de m\xC3\xA1s: NOTICIAS\n"},
      {{"--", "--help"}, "dumpmsg: argumento de m\xC3\xA1s: --help\n"},           // "--" ends the options
      {{"--text", "--"}, "dumpmsg: falta el valor de --text\n"},                  // even where a value would stand
      {{"--bogus\x1B[2J"}, "dumpmsg: opci\xC3\xB3n desconocida: --bogus?[2J\n"},  // no control reaches the terminal
      {{"--text", "\xE2\x82\xAC"},                                                // €
       "dumpmsg: el texto de --text tiene caracteres que no existen en la p\xC3\xA1gina de c\xC3\xB3"
       "digos 437\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(DumpOutcome::kUsage, Dump(c.arguments));
    EXPECT_EQ(c.reason + kUsage, errors.Output());
    EXPECT_EQ("", output.Output());
  }
  // A text that is no text of the locale's set: the set is named, not the code page.
  platform::RecordingConsole ascii(text::OutputCharset::ForCodeset("ANSI_X3.4-1968"));
  errors.Clear();
  EXPECT_EQ(DumpOutcome::kUsage, RunDumpmsg({"--from", "P\xC3\xA9rez"}, kProgram, files, ascii, ascii, 0));
  EXPECT_EQ(
      "dumpmsg: el texto de --from tiene caracteres que no existen en el juego de caracteres del entorno, "
      "ANSI_X3.4-1968\n"
      "uso: dumpmsg [opciones]\n",
      ascii.Output().substr(0, ascii.Output().find("\n\n") + 1));
}

TEST_F(DumpRunTest, ShowsEachMessageInTheExportLayout) {
  StoreThree();
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--record", "1"}));
  EXPECT_EQ(LightLine(66) + " NOTICIAS.ES " + LightLine(1) + "\n" +          // the area ends at 77
                "\n" + " De   : Juan P\xC3\xA9rez" + std::string(26, ' ') +  // the name at 8, 35 wide, a blank
                "2:341/14" + std::string(12, ' ') +                          // the address at 44
                "05 Ene 1994\n"                                              // the date at 64
                " Para : Todos\n"
                " Tema : Reuni\xC3\xB3n de sysops\n"
                "\n"
                "Hola a todos,\n"
                "\n"
                "El pr\xC3\xB3ximo s\xC3\xA1"
                "bado.\n",
            output.Output());
  EXPECT_EQ("", errors.Output());

  // No control character of a message reaches the terminal, in any character set.
  platform::RecordingConsole ascii(text::OutputCharset::Ascii());
  ASSERT_EQ(DumpOutcome::kDone, RunDumpmsg({}, kProgram, files, ascii, errors, 0));
  ASSERT_EQ(DumpOutcome::kDone, Dump({}));
  for (const std::string* shown : {&output.Output(), &ascii.Output()}) {
    for (const char c : *shown) {
      ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
      ASSERT_NE('\x7F', c);
    }
  }
  EXPECT_NE(std::string::npos, output.Output().find(" Tema : Punteros \xE2\x86\x90[2J lejanos\n"));  // ←, the glyph
  EXPECT_NE(std::string::npos, ascii.Output().find(" Tema : Punteros ?[2J lejanos\n"));
  EXPECT_NE(std::string::npos, ascii.Output().find(" De   : Andres Ibanez"));
  EXPECT_NE(std::string::npos, ascii.Output().find("------ HUMOR -\n"));
  // Each memo line is a line here; only the export joins a line of 89 to the next.
  EXPECT_NE(std::string::npos, output.Output().find("\n" + std::string(89, '=') + "\nfin\n"));
}

TEST_F(DumpRunTest, ListsOneLinePerMessageInColumnsOfTheWidth) {
  StoreThree();
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--list"}));  // no terminal: 80 columns
  EXPECT_EQ(
      "1 1994-01-05 NOTICIAS.ES      Juan P\xC3\xA9rez          Reuni\xC3\xB3n de sysops\n"
      "2 1994-02-12 PROGRAMACION     Andr\xC3\xA9s Ib\xC3\xA1\xC3\xB1"
      "ez       Punteros \xE2\x86\x90[2J lejanos\n"
      "3 1996-02-29 HUMOR            Pedro Ruiz          El m\xC3\xB3"
      "dem y el gato\n",
      output.Output());
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--list", "--subject", "gato"}, 40));
  EXPECT_EQ(
      "3 1996-02-29 HUMOR  Pedro R El m\xC3\xB3"
      "dem y e\n",
      output.Output());
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--count"}));
  EXPECT_EQ("3\n", output.Output());
}

TEST_F(DumpRunTest, FiltersCombine) {
  StoreThree();
  const struct {
    std::vector<std::string> filters;
    const char* records;  // the record numbers listed
  } cases[] = {
      {{}, "1 2 3"},
      {{"--area", "es"}, "1"},
      {{"--area", "a"}, "1 2"},
      {{"--area", "a", "--area", "prog"}, "2"},
      {{"--from", "IB\xC3\x81\xC3\x91"}, "2"},  // IBÁÑ: Á has no capital in CP437, and is taken as á
      {{"--from", "ibanez"}, "2"},              // Ibáñez, without accents: ñ is n
      {{"--from", "perez"}, "1"},               // Pérez
      {{"--from", "P\xC3\x89REZ"}, "1"},        // PÉREZ
      {{"--from", "343/"}, "2"},                // the address
      {{"--to",
        "MAR\xC3\xAD"
        "A"},
       "3"},  // í
      {{"--subject", "SYSOPS"}, "1"},
      {{"--text", "PR\xC3\x93XIMO"}, "1"},  // Ó, not in CP437: its small letter
      {{"--text", "seg buffer", "--since", "1994-02-12"}, "2"},
      {{"--since", "1994-01-06", "--until", "1996-02-28"}, "2"},
      {{"--until", "1994-01-05"}, "1"},
      {{"--record", "3"}, "3"},
      {{"--record", "3", "--area", "NOTICIAS"}, ""},
      {{"--record", "4"}, ""},  // past the last record
      {{"--area", "LINUX"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.filters));
    std::vector<std::string> arguments = c.filters;
    arguments.push_back("--list");
    const DumpOutcome found = c.records[0] == '\0' ? DumpOutcome::kNoneFound : DumpOutcome::kDone;
    ASSERT_EQ(found, Dump(arguments));
    std::string numbers;
    std::size_t lineStart = 0;
    const std::string& listed = output.Output();
    while (lineStart < listed.size()) {
      numbers += (numbers.empty() ? "" : " ") + listed.substr(lineStart, listed.find(' ', lineStart) - lineStart);
      lineStart = listed.find('\n', lineStart) + 1;
    }
    EXPECT_EQ(c.records, numbers);
    arguments.back() = "--count";
    ASSERT_EQ(found, Dump(arguments));
    EXPECT_EQ(std::to_string(c.records[0] == '\0' ? 0 : (std::string(c.records).size() + 1) / 2) + "\n",
              output.Output());
  }
}

TEST_F(DumpRunTest, SkipsRecordsMarkedDeleted) {
  SetArchive(TableHeaderBytes(2) + Record(Fields(), "1", '*') +  // marked deleted by another dBase program
                 Record(Fields(), "2") + "\x1A",
             MemoFileBytes(3, {{1, "borrado\r\n\x1A\x1A"}, {2, "vivo\r\n\x1A\x1A"}}));
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--list"}));
  EXPECT_EQ("2 1994-01-05 NOTICIAS.ES      Juan P\xC3\xA9rez          Reuni\xC3\xB3n de sysops\n", output.Output());
  ASSERT_EQ(DumpOutcome::kNoneFound, Dump({"--text", "borrado", "--count"}));
  EXPECT_EQ("0\n", output.Output());
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--text", "vivo", "--count"}));
  EXPECT_EQ("1\n", output.Output());
}

TEST_F(DumpRunTest, RefusesADamagedArchiveNamingTheFileAndTheRecord) {
  const std::string table = ThreeRecords(), memo = ThreeMemos();
  const struct {
    const char* name;
    std::string table, memo;  // "missing" for none
    const char* line;
    bool listed;  // a list and a count need no memo: they go on
  } cases[] = {
      {"MSG.DBF missing", "missing", memo, "dumpmsg: No hay archivo en /mail: importe primero con loadmsg\n", false},
      {"MSG.DBF of another layout", std::string(table).replace(10, 2, "\xD2\x00", 2), memo,  // records of 210
       "dumpmsg: Error abriendo el fichero /mail/MSG.DBF: no es una tabla de mensajes\n", false},
      {"MSG.DBF shorter than its records", table.substr(0, 258 + 2 * 209), memo,
       "dumpmsg: Error abriendo el fichero /mail/MSG.DBF: no es una tabla de mensajes\n", false},
      {"MSG.DBT missing", table, "missing", "dumpmsg: Error abriendo el fichero /mail/MSG.DBT\n", true},
      {"MSG.DBT foreign", table, std::string(3000, 'x'),
       "dumpmsg: Error abriendo el fichero /mail/MSG.DBT: no es el fichero de memos de la tabla\n", true},
      {"a memo pointer outside MSG.DBT", ThreeRecords("999"), memo,
       "dumpmsg: Error leyendo el fichero /mail/MSG.DBT: el registro 2 apunta fuera de sus memos\n", true},
      {"a memo without its end", table, ThreeMemos(""),
       "dumpmsg: Error leyendo el fichero /mail/MSG.DBT: el memo del registro 3 no tiene fin\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove(kTable);
    files.Remove(kMemo);
    if (c.table != "missing") files.SetContents(kTable, c.table);
    if (c.memo != "missing") files.SetContents(kMemo, c.memo);
    const std::string tableBefore = files.Contents(kTable), memoBefore = files.Contents(kMemo);
    EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({}));
    EXPECT_EQ(c.line, errors.Output());
    EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({"-o", kExport}));
    EXPECT_EQ(c.line, errors.Output());
    EXPECT_FALSE(files.Exists(kExport));  // nothing is left of the export, under any name
    EXPECT_FALSE(files.Exists(std::string(kExport) + ".part"));
    EXPECT_EQ(c.listed ? DumpOutcome::kDone : DumpOutcome::kArchiveFailed, Dump({"--list"}));
    EXPECT_EQ(c.listed ? DumpOutcome::kDone : DumpOutcome::kArchiveFailed, Dump({"--count"}));
    EXPECT_EQ(c.listed ? "3\n" : "", output.Output());
    EXPECT_EQ(tableBefore, files.Contents(kTable));  // only ever read
    EXPECT_EQ(memoBefore, files.Contents(kMemo));
  }
  // The messages before the damaged one are shown, then the line.
  SetArchive(ThreeRecords("999"), memo);
  EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({}));
  EXPECT_NE(std::string::npos, output.Output().find("El pr\xC3\xB3ximo s\xC3\xA1"
                                                    "bado.\n"));
  EXPECT_EQ(std::string::npos, output.Output().find("PROGRAMACION"));
  // A text to look for in the bodies needs them.
  EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({"--count", "--text", "x"}));
  // A read that fails on the disk names the record.
  files.SetContents(kTable, table);
  files.FailReadsAfter(kTable, 258);
  EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({"--list"}));
  EXPECT_EQ("dumpmsg: Error leyendo el fichero /mail/MSG.DBF en el registro 1\n", errors.Output());
}

// An archive of three turns of a list and ten records more: record n in area AREA(n % 7), from
// García (n % 13), on the 2nd of January 2024, every thousandth one marked deleted.
constexpr std::uint32_t kLongArchive = 3 * 4096 + 10;

std::string LongRecord(std::uint32_t number) {
  Fields fields;
  fields.area = "AREA" + std::to_string(number % 7);
  fields.from =
      "Garc\xA1"
      "a " +
      std::to_string(number % 13);  // García
  fields.date = "20240102";
  fields.subject = "Asunto " + std::to_string(number);
  return Record(fields, "", number % 1000 == 0 ? '*' : ' ');
}

// Its --list lines at 80 columns (numbers of five digits: the area 15 wide, the sender 18), of the
// records from `first` to `last` in the areas that `takes` takes.
std::string LongListLines(std::uint32_t first, std::uint32_t last, const std::function<bool(int)>& takes) {
  std::string lines;
  char line[128];
  for (std::uint32_t number = first; number <= last; ++number) {
    if (number % 1000 == 0 || !takes(static_cast<int>(number % 7))) continue;
    std::snprintf(line, sizeof line,
                  "%5u 2024-01-02 AREA%-11u Garc\xC3\xAD"
                  "a %-11u Asunto %u\n",
                  number, number % 7, number % 13, number);
    lines += line;
  }
  return lines;
}

TEST_F(DumpRunTest, ListsALongArchiveInTheOrderOfItsRecords) {
  std::string table = TableHeaderBytes(kLongArchive);
  for (std::uint32_t number = 1; number <= kLongArchive; ++number) table += LongRecord(number);
  files.SetContents(kTable, table + "\x1A");
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--list"}));
  EXPECT_EQ(LongListLines(1, kLongArchive, [](int) { return true; }), output.Output());
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--list", "--area", "area3"}));
  EXPECT_EQ(LongListLines(1, kLongArchive, [](int area) { return area == 3; }), output.Output());
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--count"}));
  EXPECT_EQ("12286\n", output.Output());  // 12298 records, less the twelve marked deleted
}

TEST_F(DumpRunTest, ALongListThatCannotReadARecordShowsTheLinesBeforeIt) {
  std::string table = TableHeaderBytes(kLongArchive);
  for (std::uint32_t number = 1; number <= kLongArchive; ++number) table += LongRecord(number);
  constexpr long kHeaders = 2 * 258;       // read by each reader of the table
  constexpr long kTurnBytes = 4096 * 209;  // a turn's records, read at once
  const struct {
    long readable;  // bytes of the table read before a read fails
    std::uint32_t failed;
  } cases[] = {
      {kHeaders + 100, 1},                      // the first turn's
      {kHeaders + kTurnBytes + 100, 4097},      // the second's, on the other thread
      {kHeaders + 2 * kTurnBytes + 100, 8193},  // the third's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    files.SetContents(kTable, table + "\x1A");
    files.FailReadsAfter(kTable, c.readable);
    EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({"--list"}));
    EXPECT_EQ(c.failed == 1 ? std::string() : LongListLines(1, c.failed - 1, [](int) { return true; }),
              output.Output());
    EXPECT_EQ("dumpmsg: Error leyendo el fichero /mail/MSG.DBF en el registro " + std::to_string(c.failed) + "\n",
              errors.Output());
  }
}

TEST_F(DumpRunTest, WritesTheExportIntoANewFileOnly) {
  StoreThree();
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--area", "HUMOR", "-o", kExport}));
  EXPECT_EQ("", output.Output());
  EXPECT_EQ("", errors.Output());
  std::string separator(80, '\xC4');
  separator.replace(72, 7, " HUMOR ");  // the area ends at 77
  EXPECT_EQ(separator + "\r\n" +        // CP437 as stored, CR LF
                "\r\n" + " De   : Pedro Ruiz" + std::string(26, ' ') + "2:341/14" + std::string(12, ' ') +
                "29 Feb 1996\r\n" +
                " Para : Mar\xA1"
                "a\r\n" +
                " Tema : El m\xA2"
                "dem y el gato\r\n" +
                "\r\n" + std::string(89, '=') +  // a line that fills the importer's piece takes no end of its own
                "fin\r\n"
                "\x1A",  // the end of the text
            files.Contents(kExport));

  // An existing file is never written over, nor read: the archive is not even opened.
  files.SetContents("/out/mine.txt", "mio");
  files.Remove(kTable);
  EXPECT_EQ(DumpOutcome::kExportFailed, Dump({"-o", "/out/mine.txt"}));
  EXPECT_EQ("dumpmsg: El fichero /out/mine.txt ya existe: no se sobrescribe\n", errors.Output());
  EXPECT_EQ("mio", files.Contents("/out/mine.txt"));
}

TEST_F(DumpRunTest, AnExportThatCannotBeWrittenLeavesNothing) {
  StoreThree();
  const std::string part = std::string(kExport) + ".part";
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> damage;
  } cases[] = {
      {"no room in its directory", [&part](auto& disk) { disk.FailCreate(part); }},
      {"a full disk", [&part](auto& disk) { disk.FailWritesAfter(part, 100); }},
      {"a sync that fails", [&part](auto& disk) { disk.FailSync(part); }},
      {"a name it cannot be given", [&part](auto& disk) { disk.FailRename(part); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem disk;
    disk.SetContents(kTable, files.Contents(kTable));
    disk.SetContents(kMemo, files.Contents(kMemo));
    c.damage(disk);
    errors.Clear();
    EXPECT_EQ(DumpOutcome::kExportFailed, RunDumpmsg({"-o", kExport}, kProgram, disk, output, errors, 0));
    EXPECT_EQ("dumpmsg: Error grabando el fichero /out/export.txt\n", errors.Output());
    EXPECT_FALSE(disk.Exists(kExport));
    EXPECT_FALSE(disk.Exists(part));
  }
  // A file left by a run that was killed keeps its name; the next one takes another.
  files.SetContents(part, "left behind");
  ASSERT_EQ(DumpOutcome::kDone, Dump({"-o", kExport}));
  EXPECT_EQ("left behind", files.Contents(part));
  EXPECT_FALSE(files.Exists(std::string(kExport) + ".1.part"));
  EXPECT_EQ('\x1A', files.Contents(kExport).back());
}

TEST_F(DumpRunTest, SaysWhichMessagesWillNotReadBackAsTheyAre) {
  std::string separatorLine(80, '\xCD');
  separatorLine[78] = ' ';
  Fields spaced;
  spaced.subject = "tres   blancos";
  SetArchive(TableHeaderBytes(5) + Record(Fields(), "1") + Record(Fields(), "2") + Record(spaced, "3") +
                 Record(Fields(), "4") + Record(Fields(), "") + "\x1A",  // the last one without a memo
             MemoFileBytes(5, {{1, "bien\r\n\x1A\x1A"},
                               {2, "cita:\r\n" + separatorLine + "\r\n\x1A\x1A"},
                               {3, "bien\r\n\x1A\x1A"},
                               {4, "otra:\r\n" + separatorLine + "\r\n\x1A\x1A"}}));
  ASSERT_EQ(DumpOutcome::kDone, Dump({"-o", kExport}));
  EXPECT_EQ(
      "dumpmsg: mensajes con una l\xC3\xADnea separadora en el texto, que LOADMSG parte en dos: 2 (el primero, el "
      "registro 2)\n"
      "dumpmsg: mensajes que LOADMSG no leer\xC3\xA1 tal como est\xC3\xA1n guardados: 2 (el primero, el registro 3)\n",
      errors.Output());
  ASSERT_EQ(DumpOutcome::kDone, Dump({}));  // only the export is a matter for the import
  EXPECT_EQ("", errors.Output());
}

TEST_F(DumpRunTest, GivesEachMessageAsAJsonLineInUtf8) {
  StoreThree();
  const std::string first =
      "{\"record\":1,\"area\":\"NOTICIAS.ES\",\"from\":\"Juan P\xC3\xA9rez\",\"address\":\"2:341/14\","  // é
      "\"date\":\"1994-01-05\",\"to\":\"Todos\",\"subject\":\"Reuni\xC3\xB3n de sysops\","               // ó
      "\"body\":\"Hola a todos,\\n\\nEl pr\xC3\xB3ximo s\xC3\xA1"
      "bado.\\n\"}\n";  // ó á
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--json", "--record", "1"}));
  EXPECT_EQ(first, output.Output());
  EXPECT_EQ("", errors.Output());

  // Every message, UTF-8 whatever the locale's set, and no control byte but the line ends.
  platform::RecordingConsole ascii(text::OutputCharset::Ascii());
  ASSERT_EQ(DumpOutcome::kDone, RunDumpmsg({"--json"}, kProgram, files, ascii, errors, 0));
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--json"}));
  EXPECT_EQ(output.Output(), ascii.Output());
  EXPECT_EQ(0u, output.Output().find(first));
  EXPECT_NE(std::string::npos,
            output.Output().find("\"subject\":\"Punteros \\u001b[2J lejanos\",\"body\":\"mov ax, seg buffer\\n"
                                 "\\u0007\\u001b]0;x\\u0007\\n\"}\n{\"record\":3,"));
  for (const char c : output.Output()) ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);

  // The bodies are needed, as for the messages in full.
  SetArchive(ThreeRecords("999"), ThreeMemos());
  EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({"--json"}));
  EXPECT_EQ(first, output.Output());
}

TEST_F(DumpRunTest, FindingNothingEndsWithOneAndMakesNoExport) {
  SetArchive(TableHeaderBytes(0) + "\x1A", MemoFileBytes(1, {}));  // an archive without messages
  for (const char* form : {"--list", "--json"}) {
    EXPECT_EQ(DumpOutcome::kNoneFound, Dump({form})) << form;
    EXPECT_EQ("", output.Output());
  }
  EXPECT_EQ(DumpOutcome::kNoneFound, Dump({"--count"}));
  EXPECT_EQ("0\n", output.Output());

  StoreThree();
  EXPECT_EQ(DumpOutcome::kNoneFound, Dump({"--area", "LINUX"}));
  EXPECT_EQ("", output.Output());
  EXPECT_EQ(DumpOutcome::kNoneFound, Dump({"--area", "LINUX", "-o", kExport}));
  EXPECT_EQ("", errors.Output());
  EXPECT_FALSE(files.Exists(kExport));  // the name stays free for the search that finds them
  EXPECT_FALSE(files.Exists(std::string(kExport) + ".part"));
}

TEST_F(DumpRunTest, SaysSoWhenThereIsNoArchiveYet) {
  const struct {
    const char* program;
    const char* line;  // names the program directory
  } cases[] = {
      {"/mail/dumpmsg", "dumpmsg: No hay archivo en /mail: importe primero con loadmsg\n"},
      {"/dumpmsg", "dumpmsg: No hay archivo en /: importe primero con loadmsg\n"},
      {"./dumpmsg", "dumpmsg: No hay archivo en .: importe primero con loadmsg\n"},
      {"dumpmsg", "dumpmsg: No hay archivo en .: importe primero con loadmsg\n"},
  };
  files.SetContents(kMemo, MemoFileBytes(1, {}));  // a memo file alone is no archive
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--count"}, {"-o", kExport}}) {
      errors.Clear();
      EXPECT_EQ(DumpOutcome::kArchiveFailed, RunDumpmsg(arguments, c.program, files, output, errors, 0));
      EXPECT_EQ(c.line, errors.Output());
      EXPECT_EQ("", output.Output());
      EXPECT_FALSE(files.Exists(kExport));
    }
  }
  // A table that is there but cannot be opened is another matter.
  files.SetContents(kTable, ThreeRecords());
  files.FailOpen(kTable);
  EXPECT_EQ(DumpOutcome::kArchiveFailed, Dump({"--count"}));
  EXPECT_EQ("dumpmsg: Error abriendo el fichero /mail/MSG.DBF\n", errors.Output());
}

TEST_F(DumpRunTest, ReadsWhileAWriterHoldsTheLock) {
  StoreThree();
  files.HoldLockElsewhere(kTable);
  ASSERT_EQ(DumpOutcome::kDone, Dump({"--count"}));
  EXPECT_EQ("3\n", output.Output());
}

}  // namespace
}  // namespace dump
