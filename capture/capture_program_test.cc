#include "capture/capture_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/alert_messages.h"
#include "testing/fixed_clock.h"
#include "testing/memory_directory_maker.h"
#include "testing/memory_file_system.h"
#include "testing/memory_screen.h"
#include "testing/recording_console.h"
#include "testing/recording_speaker.h"
#include "testing/scripted_keyboard.h"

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
    keyboard.whileWaiting = [this] {
      boxRow = screen.Characters(0, 12, 80);
      frameAttribute = screen.CellAt(20, 11).attribute;
    };
  }

  int Run(const std::vector<std::string>& arguments) {
    MessageCapture capture(files, clock, screen, speaker, alertBox, settings);
    return RunSnapmsg(arguments, location, files, directories, settings, alertBox, capture);
  }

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
  terminal::MemoryScreen screen{80, 25};
  terminal::ScriptedKeyboard keyboard;
  terminal::RecordingSpeaker speaker;
  terminal::Terminal terminal{screen, keyboard, speaker};
  platform::RecordingConsole errors;
  settings::Settings settings;
  AlertBox alertBox{&terminal, errors, settings};
  std::string boxRow;
  unsigned char frameAttribute = 0;
};

TEST_F(CaptureProgramTest, WithoutArgumentShowsUsageInTheConfiguredColours) {
  files.SetContents("/archive/SNAPMSG.INI", "[snapmsg]\r\nMarco=30\r\nSonidoError=No\r\n");
  EXPECT_EQ(1, Run({}));
  EXPECT_NE(std::string::npos, boxRow.find(alertMessages[0])) << boxRow;
  EXPECT_EQ(30, frameAttribute);  // Marco=30: yellow on blue
  EXPECT_EQ("", speaker.Played());
  EXPECT_FALSE(files.Exists("/archive/MSG.DBF"));
  EXPECT_FALSE(files.Exists("/archive/MSG.DBT"));
}

// Every exit code, each caused through the twins: the code, the message in the box, and whether a
// record was stored.
TEST_F(CaptureProgramTest, EachOutcomeEndsWithItsExitCodeAndShowsItsMessage) {
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    std::function<void(CaptureProgramTest&)> damage;
    int exitCode;
    int message;  // of alertMessages; -1 for none
  } cases[] = {
      {"stored", {"mensaje.txt"}, [](CaptureProgramTest&) {}, 0, -1},
      {"a second argument is ignored", {"mensaje.txt", "otro.txt"}, [](CaptureProgramTest&) {}, 0, -1},
      {"no argument", {}, [](CaptureProgramTest&) {}, 1, 0},
      {"no header on the screen", {"mensaje.txt"}, [](CaptureProgramTest& t) { t.screen.Put(6, 1, " "); }, 1, 1},
      {"the name is used as typed", {"MENSAJE.TXT"}, [](CaptureProgramTest&) {}, 2, 2},
      {"only the first argument counts", {"otro.txt", "mensaje.txt"}, [](CaptureProgramTest&) {}, 2, 2},
      {"no date on the screen", {"mensaje.txt"}, [](CaptureProgramTest& t) { t.screen.Put(64, 2, "xx"); }, 3, 3},
      {"MSG.DBT cannot be made",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.FailCreate("/archive/MSG.DBT"); },
       4,
       4},
      {"MSG.DBF is no message table",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.SetContents("/archive/MSG.DBF", "a text file"); },
       5,
       5},
      {"MSG.DBF cannot be made durable",
       {"mensaje.txt"},
       [](CaptureProgramTest& t) { t.files.FailSync("/archive/MSG.DBF"); },
       6,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    files = platform::MemoryFileSystem();
    files.SetContents("mensaje.txt", "Hola\r\n");
    screen.Put(6, 1, ":");
    screen.Put(64, 2, "05 Ene 94");
    boxRow.clear();
    c.damage(*this);
    EXPECT_EQ(c.exitCode, Run(c.arguments));
    if (c.message < 0) {
      EXPECT_EQ("", boxRow);
    } else {
      EXPECT_NE(std::string::npos, boxRow.find(alertMessages[static_cast<std::size_t>(c.message)])) << boxRow;
    }
    const std::string table = files.Contents("/archive/MSG.DBF");
    const bool stored = table.size() > 258 && table.substr(4, 4) == std::string("\x01\0\0\0", 4);
    EXPECT_EQ(c.exitCode == 0, stored);
  }
}

TEST_F(CaptureProgramTest, SettingsFileBesideTheProgramIsLoaded) {
  files.SetContents("/archive/SNAPMSG.INI", "[snapmsg]\r\nSonidoOK=No\r\n[Fecha]\r\nComienzo=40\r\n");
  screen.Put(64, 2, "         ");
  screen.Put(40, 2, "07 Feb 95");
  EXPECT_EQ(0, Run({"mensaje.txt"}));
  EXPECT_EQ("", speaker.Played());
  EXPECT_EQ("19950207", files.Contents("/archive/MSG.DBF").substr(258 + 81, 8));  // DATE of record 1
}

TEST_F(CaptureProgramTest, InstalledProgramStoresIntoItsDataDirectory) {
  Install();
  files.SetContents(kData + "/SNAPMSG.INI", "[snapmsg]\r\nSonidoOK=No\r\n");
  EXPECT_EQ(0, Run({"mensaje.txt"}));
  EXPECT_TRUE(directories.WasMade(kData));
  EXPECT_EQ("", speaker.Played());  // its own settings file
  EXPECT_EQ(258u + 209 + 1, files.Contents(kData + "/MSG.DBF").size());
}

TEST_F(CaptureProgramTest, DataDirectoryThatCannotBeMadeShowsTheTableAlert) {
  Install();
  directories.FailFor(kData);
  EXPECT_EQ(5, Run({"mensaje.txt"}));
  EXPECT_NE(std::string::npos, boxRow.find(alertMessages[5])) << boxRow;
  EXPECT_FALSE(files.Exists(kData + "/MSG.DBF"));
  EXPECT_FALSE(files.Exists(kData + "/MSG.DBT"));
}

TEST(HelpOrVersionTest, FirstArgumentAsksAndNothingElse) {
  const std::string help =
      "SNAPMSG 1.0 - Guarda en MSG.DBF el mensaje que GoldEd muestra en pantalla\n\n"
      "uso: SNAPMSG <fichero>\n\n"
      "     -h, --help: Muestra esta ayuda.\n"
      "     --version: Muestra la versi\xA2n del programa.\n";  // versión
  const struct {
    std::vector<std::string> arguments;
    bool answered;
    std::string output;
  } cases[] = {
      {{"--help"}, true, help},
      {{"-h", "mensaje.txt"}, true, help},
      {{"--version"}, true, "snapmsg 1.0\n"},
      {{"mensaje.txt", "--help"}, false, ""},  // the body file comes first
      {{"-x"}, false, ""},                     // a body file named -x
      {{}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments[0]);
    platform::RecordingConsole output;
    EXPECT_EQ(c.answered, AnswerHelpOrVersion(c.arguments, output));
    EXPECT_EQ(c.output, output.Output());
  }
}

}  // namespace
}  // namespace capture
