#include "capture/capture_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build_config.h"
#include "capture/capture_request.h"
#include "testing/fixed_clock.h"
#include "testing/memory_directory_maker.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/twin_terminal.h"

namespace capture {
namespace {

const std::string kProgram = "/archive/snapmsg";
const std::string kData = "/home/ana/.local/share/snapmsg";

// The program as main builds it, on the twins: the editor's header on the screen, and one body file.
class CaptureProgramTest : public ::testing::Test {
 public:  // the cases' damage functions reach in
  CaptureProgramTest() {
    screen.Put(0, 0, std::string(71, ' ') + "NOTICIA");
    screen.Put(0, 1, "      :");
    screen.Put(0, 2, " De   : Juan");
    screen.Put(64, 2, "05 Ene 94");
    files.SetContents("mensaje.txt", "Hola\r\n");
  }

  // The command line as main reads it, then the run, on the twin terminal unless `withTerminal` is
  // off, with a picture of its screen unless `hasScreenSource` is off.
  int Run(const std::vector<std::string>& arguments) {
    MessageCapture capture(files, clock, screen, twin.speaker, settings);
    AlertBox alertBox(withTerminal ? &twin.terminal : nullptr, hasScreenSource, errors, settings);
    return RunSnapmsg(ReadCaptureRequest(arguments), location, hasScreenSource, files, directories, settings, alertBox,
                      capture, errors);
  }

  // Row 12 of the screen while the box waited for its key: the message between the borders.
  std::string BoxRow() const { return twin.ShownCharacters(0, 12, 80); }

  // As an installed program sees it: its directory is the user's data directory.
  void Install() {
    location.programPath = kData + "/snapmsg";
    location.inDataDirectory = true;
    location.dataDirectory = kData;
  }

  platform::ProgramLocation location{kProgram, false, ""};  // a program in a data directory
  platform::MemoryFileSystem files;
  platform::MemoryDirectoryMaker directories;
  platform::FixedClock clock{{2024, 3, 5}};
  terminal::TwinTerminal twin;
  terminal::MemoryScreen& screen = twin.screen;
  platform::RecordingConsole errors;  // standard error
  settings::Settings settings;
  bool withTerminal = true;
  bool hasScreenSource = true;
};

TEST_F(CaptureProgramTest, WithoutArgumentShowsUsageInTheConfiguredColours) {
  files.SetContents("/archive/SNAPMSG.INI", "[snapmsg]\r\nMarco=30\r\nSonidoError=No\r\n");
  EXPECT_EQ(1, Run({}));
  EXPECT_NE(std::string::npos, BoxRow().find("\xB3 Error en argumentos. Uso: SNAPMSG <fichero> \xB3")) << BoxRow();
  EXPECT_EQ(30, twin.shownAtKey.CellAt(16, 11).attribute);  // Marco=30: yellow on blue, the frame's corner
  EXPECT_EQ("", twin.speaker.Played());
  EXPECT_FALSE(files.Exists("/archive/MSG.DBF"));
  EXPECT_FALSE(files.Exists("/archive/MSG.DBT"));
}

// Every exit code, each caused through the twins: the code, the message in the one box shown with
// the error tone, or the success tones alone, whether a record was stored, and the line on standard
// error that names the file at fault with the system's reason.
TEST_F(CaptureProgramTest, EachOutcomeEndsWithItsExitCodeAndShowsItsMessage) {
  const char* const kNoBox = nullptr;
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    std::function<void(CaptureProgramTest&)> damage;
    int exitCode;
    const char* message;  // between the box's borders, in CP437
    const char* reason;   // on standard error after the box
  } cases[] = {
      {"stored", {"mensaje.txt"}, [](CaptureProgramTest&) {}, 0, kNoBox, ""},
      {"a second argument is ignored", {"mensaje.txt", "otro.txt"}, [](CaptureProgramTest&) {}, 0, kNoBox, ""},
      {"the -- that ends the options goes before the name",
       {"--", "mensaje.txt"},
       [](CaptureProgramTest&) {},
       0,
       kNoBox,
       ""},
      {"no argument", {}, [](CaptureProgramTest&) {}, 1, "Error en argumentos. Uso: SNAPMSG <fichero>", ""},
      {"nothing after the --",
       {"--"},
       [](CaptureProgramTest&) {},
       1,
       "Error en argumentos. Uso: SNAPMSG <fichero>",
       ""},
      {"no header on the screen",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.screen.Put(6, 1, " "); },
       1,
       " Error: GoldEd no est\xA0 en pantalla ",  // está
       ""},
      {"the name is used as typed",
       {"MENSAJE.TXT"},
       [](CaptureProgramTest&) {},
       2,
       "Error abriendo el fichero de entrada",
       "snapmsg: MENSAJE.TXT: No such file or directory\n"},
      {"only the first argument counts",
       {"otro.txt", "mensaje.txt"},
       [](CaptureProgramTest&) {},
       2,
       "Error abriendo el fichero de entrada",
       "snapmsg: otro.txt: No such file or directory\n"},
      {"a name that begins with '-'",
       {"-x", "mensaje.txt"},
       [](CaptureProgramTest&) {},
       2,
       "Error abriendo el fichero de entrada",
       "snapmsg: -x: No such file or directory\n"},
      {"a body file that may not be read",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.FailOpen("mensaje.txt"); },
       2,
       "Error abriendo el fichero de entrada",
       "snapmsg: mensaje.txt: Permission denied\n"},
      {"no date on the screen",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.screen.Put(64, 2, "xx"); },
       3,
       "     Error leyendo fecha     ",
       ""},
      // MSG.DBT is made first, so a directory that takes no new file fails there; the line names it.
      {"MSG.DBT cannot be made in the directory",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.FailCreate("/archive/MSG.DBT"); },
       4,
       "Error abriendo el fichero de salida (MSG.DBT)",
       "snapmsg: /archive: Permission denied\n"},
      {"MSG.DBF cannot be made in the directory",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.FailCreate("/archive/MSG.DBF"); },
       5,
       "Error abriendo el fichero de salida (MSG.DBF)",
       "snapmsg: /archive: Permission denied\n"},
      {"MSG.DBF may not be opened",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) {
         t.files.SetContents("/archive/MSG.DBF", "a text file");
         t.files.FailOpen("/archive/MSG.DBF");
       },
       5,
       "Error abriendo el fichero de salida (MSG.DBF)",
       "snapmsg: /archive/MSG.DBF: Permission denied\n"},
      // Refused for what it holds: the system reported nothing, and the missing SNAPMSG.INI before it
      // is no reason.
      {"MSG.DBF is no message table",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.SetContents("/archive/MSG.DBF", "a text file"); },
       5,
       "Error abriendo el fichero de salida (MSG.DBF)",
       ""},
      {"MSG.DBF cannot be made durable",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.FailSync("/archive/MSG.DBF"); },
       6,
       "Error grabando el mensaje en el fichero MSG.DBF",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    files = platform::MemoryFileSystem();
    files.SetContents("mensaje.txt", "Hola\r\n");
    screen.Put(6, 1, ":");
    screen.Put(64, 2, "05 Ene 94");
    twin.ReplaceKeyboard(terminal::ScriptedKeyboard());
    twin.speaker = terminal::RecordingSpeaker();
    errors.Clear();
    c.damage(*this);
    EXPECT_EQ(c.exitCode, Run(c.arguments));
    if (c.message == kNoBox) {
      EXPECT_EQ(0, twin.keyboard.ReadCount());
      EXPECT_EQ("100/75 900/100 off", twin.speaker.Played());
    } else {
      EXPECT_EQ(1, twin.keyboard.ReadCount());
      EXPECT_NE(std::string::npos, BoxRow().find("\xB3 " + std::string(c.message) + " \xB3")) << BoxRow();
      EXPECT_EQ("300/300 off", twin.speaker.Played());  // the error tone, and no success tones
    }
    EXPECT_EQ(c.reason, errors.Output());
    const std::string table = files.Contents("/archive/MSG.DBF");
    const bool stored = table.size() > 258 && table.substr(4, 4) == std::string("\x01\0\0\0", 4);
    EXPECT_EQ(c.exitCode == 0, stored);
  }
}

// Without a terminal the box's message is a line, and the reason follows it.
TEST_F(CaptureProgramTest, WithoutTerminalTheReasonFollowsTheMessage) {
  withTerminal = false;
  EXPECT_EQ(2, Run({"falta.txt"}));
  EXPECT_EQ(
      "snapmsg: Error abriendo el fichero de entrada\n"
      "snapmsg: falta.txt: No such file or directory\n",
      errors.Output());
  EXPECT_EQ(0, twin.keyboard.ReadCount());
  EXPECT_EQ("", twin.speaker.Played());
}

// No source gave the editor's screen (a terminal window outside tmux): nothing is drawn, since the
// cells under a box could not be put back. The error tone and a line say so, and nothing is opened,
// though the fixture's picture holds the editor's header.
TEST_F(CaptureProgramTest, WithoutAScreenSourceNothingIsDrawnAndALineSaysWhereItWorks) {
  hasScreenSource = false;
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    bool installed;
    int exitCode;
    const char* lines;
  } cases[] = {
      {"a body file",
       {"mensaje.txt"},
       false,
       1,
       "snapmsg: no se puede leer la pantalla: ejecute el editor dentro de tmux o en una consola de Linux\n"},
      {"no argument", {}, false, 1, "snapmsg: Error en argumentos. Uso: SNAPMSG <fichero>\n"},
      {"a data directory that cannot be made",
       {"mensaje.txt"},
       true,
       5,
       "snapmsg: Error abriendo el fichero de salida (MSG.DBF)\n"
       "snapmsg: /home/ana/.local/share/snapmsg: Permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    errors.Clear();
    twin.speaker = terminal::RecordingSpeaker();
    if (c.installed) {
      Install();
      directories.FailFor(kData);
    }
    const std::vector<terminal::ScreenCell> before = screen.Cells();
    EXPECT_EQ(c.exitCode, Run(c.arguments));
    EXPECT_EQ(c.lines, errors.Output());
    EXPECT_EQ("300/300 off", twin.speaker.Played());
    EXPECT_EQ(0, twin.keyboard.ReadCount());
    EXPECT_TRUE(screen.Cells() == before);
    EXPECT_FALSE(screen.WasDrawn(40, 12));  // the middle of every box
    EXPECT_EQ(0, files.OpenCount("mensaje.txt"));
    EXPECT_FALSE(files.Exists("/archive/MSG.DBF"));
    EXPECT_FALSE(files.Exists(kData + "/MSG.DBF"));
  }
}

TEST_F(CaptureProgramTest, SettingsFileBesideTheProgramIsLoaded) {
  files.SetContents("/archive/SNAPMSG.INI", "[snapmsg]\r\nSonidoOK=No\r\n[Fecha]\r\nComienzo=40\r\n");
  screen.Put(64, 2, "         ");
  screen.Put(40, 2, "07 Feb 95");
  EXPECT_EQ(0, Run({"mensaje.txt"}));
  EXPECT_EQ("", twin.speaker.Played());
  EXPECT_EQ("19950207", files.Contents("/archive/MSG.DBF").substr(258 + 81, 8));  // DATE of record 1
}

TEST_F(CaptureProgramTest, InstalledProgramStoresIntoItsDataDirectory) {
  Install();
  files.SetContents(kData + "/SNAPMSG.INI", "[snapmsg]\r\nSonidoOK=No\r\n");
  EXPECT_EQ(0, Run({"mensaje.txt"}));
  EXPECT_TRUE(directories.WasMade(kData));
  EXPECT_EQ("", twin.speaker.Played());  // its own settings file
  EXPECT_EQ(258u + 209 + 1, files.Contents(kData + "/MSG.DBF").size());
}

TEST_F(CaptureProgramTest, DataDirectoryThatCannotBeMadeShowsTheTableAlert) {
  Install();
  directories.FailFor(kData);
  EXPECT_EQ(5, Run({"mensaje.txt"}));
  EXPECT_NE(std::string::npos, BoxRow().find("\xB3 Error abriendo el fichero de salida (MSG.DBF) \xB3")) << BoxRow();
  EXPECT_EQ("snapmsg: /home/ana/.local/share/snapmsg: Permission denied\n", errors.Output());
  EXPECT_FALSE(files.Exists(kData + "/MSG.DBF"));
  EXPECT_FALSE(files.Exists(kData + "/MSG.DBT"));
}

TEST(StandardOptionTest, HelpAndVersionArePrintedAndNothingElse) {
  const std::string help =
      "SNAPMSG 1.0 - Guarda en MSG.DBF el mensaje que GoldEd muestra en pantalla\n"
      "\n"
      "uso: snapmsg [--] <fichero>\n"
      "\n"
      "Se ejecuta desde GoldEd mientras muestra el mensaje; <fichero> tiene su texto.\n"
      "\n"
      "     --: Lo que sigue es el nombre del fichero, aunque empiece por -.\n"
      "     -h, --help: Muestra esta ayuda.\n"
      "     --version: Muestra la versi\xA2n del programa.\n"  // versión
      "\n"
      "MSG.DBF, MSG.DBT y SNAPMSG.INI est\xA0n en el directorio del programa, o en\n"  // están
      "~/.local/share/snapmsg si el programa est\xA0 en "                              // está
      ARCHIVE_INSTALL_BINDIR
      " o en el PATH.\n"
      "\n"
      "     SNAPMSG_DIR: El directorio de esos ficheros, en lugar del del programa.\n"
      "     SNAPMSG_SCREEN: Un fichero con la pantalla en el formato de /dev/vcsa.\n"
      "\n"
      "C\xA2"  // Códigos
      "digos de salida:\n"
      "     0: Mensaje guardado, o ayuda o versi\xA2n mostrada.\n"                        // versión
      "     1: Falta <fichero>, o GoldEd no est\xA0 en pantalla o no se puede leerla.\n"  // está
      "     2: No se puede abrir <fichero>.\n"
      "     3: No se puede leer la fecha de la pantalla.\n"
      "     4: No se puede abrir ni crear MSG.DBT, o no es el de MSG.DBF.\n"
      "     5: No se puede abrir ni crear MSG.DBF o su directorio, o es otra tabla.\n"
      "     6: No se ha podido grabar el mensaje.\n";
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    bool answered;
    std::string output;
  } cases[] = {
      {"--help", {"--help"}, true, help},
      {"-h after the name", {"mensaje.txt", "-h"}, true, help},
      {"--version", {"--version"}, true, "snapmsg 1.0\n"},
      {"a body file", {"mensaje.txt"}, false, ""},
      {"none", {}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    platform::RecordingConsole output;
    EXPECT_EQ(c.answered, AnswerStandardOption(ReadCaptureRequest(c.arguments), output));
    EXPECT_EQ(c.output, output.Output());
  }
}

}  // namespace
}  // namespace capture
