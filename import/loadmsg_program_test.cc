/*
 * Drives RunLoadmsg from arguments to exit code on in-memory files and directories, with output
 * and errors recorded apart. The fixture sets up an installed program and an export of a single
 * message; a test calls Run, then looks at the outcome, the consoles and what was made, stored or
 * deleted. Expected texts are written out here instead of taken from import_texts, so an
 * unintended change of wording fails.
 */
#include "import/loadmsg_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.h"
#include "testing/fixed_clock.h"
#include "testing/memory_directory_maker.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace import {
namespace {

// The version stands as a literal here and in the "loadmsg 1.0" rows, so both must follow
// ARCHIVE_VERSION when it changes.
const std::string kTitle = "LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n";
const std::string kUsage =
    "uso: LOADMSG [-d] <fichero texto>\n\n"
    "     -d: Borra el fichero de texto despu\x82s de leerlo.\n";  // después
const std::string kData = "/home/ana/.local/share/snapmsg";

// One message in the editor's export layout.
std::string OneMessage() {
  // The nine characters of " NOTICIA " replace columns 70 to 78, counted from 0, so the line stays
  // 80 wide with one \xCD at its end.
  std::string separator(80, '\xCD');
  separator.replace(70, 9, " NOTICIA ");
  std::string from = "  From: Juan";
  // Padding to 64 makes the date begin at column 64, counted from 0.
  from.resize(64, ' ');
  return separator + "\r\n\r\n" + from + "05 Ene 94\r\n  To  : Todos\r\n  Subj: Hola\r\n\r\nCuerpo\r\n";
}

// GoogleTest builds a new fixture for each test, so files, directories and consoles changed by one
// are not seen by the next.
class LoadmsgProgramTest : public ::testing::Test {
 protected:
  LoadmsgProgramTest() {
    installed.programPath = kData + "/loadmsg";
    installed.inDataDirectory = true;
    installed.dataDirectory = kData;
    files.SetContents("/in/export.txt", OneMessage());
  }

  ImportOutcome Run(const std::vector<std::string>& arguments, const platform::ProgramLocation& location) {
    return RunLoadmsg(arguments, location, files, directories, clock, output, errors);
  }

  platform::ProgramLocation installed;
  platform::MemoryFileSystem files;
  platform::MemoryDirectoryMaker directories;
  platform::FixedClock clock{{2024, 3, 5}};
  platform::RecordingConsole output;
  platform::RecordingConsole errors;
};

// The installed location matters here: a run that got past the options would make the data
// directory, and NoneMade would show it.
TEST_F(LoadmsgProgramTest, OptionsAnswerOnTheirOwnStreamAndTouchNothing) {
  // A hex escape takes in each hex digit that follows, so the d after \xA2 or \xA1 is itself
  // written \x64; "\xA2d" would be read as one escape.
  const std::string help =
      kTitle +
      "uso: loadmsg [-d] [--] <fichero texto>...\n\n"
      "Guarda en MSG.DBF los mensajes de cada fichero de texto, en el orden dado.\n\n"
      "     -d: Borra cada fichero de texto cuyos mensajes se guardaron todos.\n"
      "     --: Lo que sigue son nombres de fichero, aunque empiecen por -.\n"
      "     -h, --help: Muestra esta ayuda.\n"
      "     --version: Muestra la versi\xA2n del programa.\n\n"                        // versión
      "MSG.DBF, MSG.DBT y SNAPMSG.INI est\xA0n en el directorio del programa, o en\n"  // están
      "~/.local/share/snapmsg si el programa est\xA0 en " ARCHIVE_INSTALL_BINDIR
      " o en el PATH.\n\n"  // está
      "     SNAPMSG_DIR: El directorio de esos ficheros, en lugar del del programa.\n\n"
      "C\xA2\x64igos de salida:\n"                                                      // Códigos
      "     0: Ficheros le\xA1\x64os hasta el final, o ayuda o versi\xA2n mostrada.\n"  // leídos, versión
      "     1: Sin argumentos, una opci\xA2n desconocida o ning\xA3n fichero.\n"        // opción, ningún
      "     2: Un fichero de texto no se pudo abrir, leer hasta el final o borrar.\n"
      "     3: MSG.DBF, MSG.DBT o su directorio no se pudo abrir, crear o grabar.\n";
  const std::string unknown = "loadmsg: opci\xA2n desconocida: ";  // opción
  const struct {
    std::vector<std::string> arguments;
    ImportOutcome exitCode;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"--help"}, ImportOutcome::kDone, help, ""},
      {{"-h", "/in/export.txt"}, ImportOutcome::kDone, help, ""},
      {{"--version"}, ImportOutcome::kDone, "loadmsg 1.0\n", ""},
      // Wherever they stand before "--", after an unknown option too.
      {{"-x", "--help"}, ImportOutcome::kDone, help, ""},
      {{"-d", "/in/export.txt", "--version", "--"}, ImportOutcome::kDone, "loadmsg 1.0\n", ""},
      {{"-x", "/in/export.txt"}, ImportOutcome::kUsage, "", unknown + "-x\n" + kUsage},
      {{"/in/export.txt", "--quiet", "-z"}, ImportOutcome::kUsage, "", unknown + "--quiet\n" + kUsage},
      {{"-x", "--", "--help"}, ImportOutcome::kUsage, "", unknown + "-x\n" + kUsage},
      {{"-d"}, ImportOutcome::kUsage, "", kUsage},
      {{}, ImportOutcome::kUsage, kTitle + kUsage, ""},  // no arguments at all: the usage on standard output
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += "[" + argument + "]";
    SCOPED_TRACE(trace);
    // One fixture serves the whole table, so text left by the previous row would be added to this
    // one's.
    output.Clear();
    errors.Clear();
    EXPECT_EQ(c.exitCode, Run(c.arguments, installed));
    EXPECT_EQ(c.output, output.Output());
    EXPECT_EQ(c.errors, errors.Output());
    EXPECT_TRUE(directories.NoneMade());
    EXPECT_FALSE(files.Exists(kData + "/MSG.DBF"));
    EXPECT_TRUE(files.Exists("/in/export.txt"));
  }
}

TEST_F(LoadmsgProgramTest, InstalledProgramMakesItsDataDirectoryFirst) {
  ASSERT_EQ(ImportOutcome::kDone, Run({"-d", "/in/export.txt"}, installed));
  EXPECT_TRUE(directories.WasMade(kData));
  EXPECT_NE(std::string::npos, output.Output().find("Creando el fichero " + kData + "/MSG.DBF\n"));
  EXPECT_EQ(258 + 209 + 1, files.Contents(kData + "/MSG.DBF").size());  // one record
  // The export's only message is stored and committed, so its recordsEnd of 1 is not above the 1
  // record stored, and -d removes it.
  EXPECT_FALSE(files.Exists("/in/export.txt"));
}

TEST_F(LoadmsgProgramTest, DataDirectoryThatCannotBeMadeFailsAsAnUnusableTable) {
  directories.FailFor(kData);
  EXPECT_EQ(ImportOutcome::kStorageFailed, Run({"-d", "/in/export.txt"}, installed));
  // This is the whole output: no "Leyendo" line follows, as RunImport is not reached.
  EXPECT_EQ(kTitle + "Error abriendo el fichero " + kData + "\n", output.Output());
  EXPECT_EQ("loadmsg: " + kData + ": Permission denied\n", errors.Output());
  EXPECT_FALSE(files.Exists(kData + "/MSG.DBF"));
  EXPECT_TRUE(files.Exists("/in/export.txt"));
}

TEST_F(LoadmsgProgramTest, ProgramOutsideAnInstallDirectoryMakesNoDirectory) {
  // inDataDirectory keeps its default, and the test rests on that being false.
  platform::ProgramLocation beside;
  beside.programPath = "/mail/loadmsg";  // SNAPMSG_DIR, or a program in a data directory
  files.SetContents("-x", OneMessage());
  ASSERT_EQ(ImportOutcome::kDone, Run({"--", "-x"}, beside));
  EXPECT_TRUE(directories.NoneMade());
  // One search for both lines shows that they are adjacent and that the table goes beside
  // programPath, in /mail.
  EXPECT_NE(std::string::npos, output.Output().find("Leyendo el fichero -x\nCreando el fichero /mail/MSG.DBF\n"));
}

}  // namespace
}  // namespace import
