/*
 * Loads settings from an INI file held in memory and compares the fields afterwards, then checks
 * SearchesDate on its own. The fixture keeps one Settings object for the length of a test, and a
 * load replaces only what the file's keys name, so a second load in the same test starts from what
 * the first one left. Some tests rely on that to tell an unchanged value from a default. Tables
 * that include a missing or refused value therefore set the field again before each row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/settings.h"
#include "testing/memory_file_system.h"

namespace settings {
namespace {

// Only the directory matters to Load, which puts SNAPMSG.INI in place of the last component. This
// directory and the one in kIniPath must stay the same, or the stored file is not the one looked
// for.
constexpr const char* kProgramPath = "/opt/mail/loadmsg";
constexpr const char* kIniPath = "/opt/mail/SNAPMSG.INI";

// GoogleTest builds a new fixture for each TEST_F, so every test begins with the built-in defaults
// and its own file system.
class SettingsLoadTest : public ::testing::Test {
 protected:
  // Loads `settings` from a SNAPMSG.INI beside the program that holds `contents`.
  void LoadFromIni(const std::string& contents) {
    files.SetContents(kIniPath, contents);
    // Load overwrites its path argument with the settings file's path, so each call starts from a
    // new copy of the program's path.
    std::string path = kProgramPath;
    EXPECT_EQ(0, settings.Load(files, path));
    EXPECT_EQ(kIniPath, path);
  }
  // `month` counts from 1, as the Mes keys do: MonthName(12) reads slot 11. 0 or 13 would index
  // outside the array.
  std::string MonthName(int month) const { return settings.monthNames[month - 1].data(); }

  platform::MemoryFileSystem files;
  Settings settings;
};

// Of the month names only the first and the last are compared here; the test of the shipped file
// goes through all twelve.
void ExpectDefaults(const Settings& settings) {
  EXPECT_EQ(' ', settings.separator);
  EXPECT_EQ(64, settings.dateColumn);
  EXPECT_STREQ("DMA", settings.dateOrder);
  EXPECT_TRUE(settings.soundOk);
  EXPECT_TRUE(settings.soundError);
  EXPECT_EQ(0x4F, settings.frameColour);
  EXPECT_EQ(0x4F, settings.interiorColour);
  EXPECT_EQ(7, settings.shadowColour);
  EXPECT_STREQ("Ene", settings.monthNames[0].data());
  EXPECT_STREQ("Dic", settings.monthNames[11].data());
  EXPECT_EQ(-1, settings.dateSearch);
}

// Load changes the path before it asks whether the file exists, so the caller gets the settings
// file's path even when nothing is read.
TEST_F(SettingsLoadTest, MissingFileLeavesTheDefaultsAndThePathOfTheFile) {
  std::string path = kProgramPath;
  EXPECT_EQ(0, settings.Load(files, path));
  EXPECT_EQ(kIniPath, path);
  ExpectDefaults(settings);

  // Without a directory in the program's name, the result has none either.
  std::string bareName = "snapmsg";  // started from the current directory
  EXPECT_EQ(0, settings.Load(files, bareName));
  EXPECT_EQ("SNAPMSG.INI", bareName);
}

TEST_F(SettingsLoadTest, FileThatCannotBeOpenedLeavesTheDefaults) {
  files.FailOpen(kIniPath);
  // Both values differ from the defaults, 64 and 0x4F (79), so one that got through would show.
  LoadFromIni("[Fecha]\r\nComienzo=10\r\n[snapmsg]\r\nMarco=31\r\n");
  ExpectDefaults(settings);
}

TEST_F(SettingsLoadTest, EveryKeyIsTaken) {
  // The file also covers the reading of names and values: [SNAPMSG] matches the section in either
  // case, " ;primer mes" is cut off as a comment, and Mes1 must not be confused with Mes10 or
  // Mes12.
  LoadFromIni(
      "[Fecha]\r\n"
      "Separador=/\r\n"
      "Comienzo=12\r\n"
      "Formato=mda\r\n"
      "Mes1=Enero ;primer mes\r\n"
      "Mes2=Febrero\r\n"
      "Mes10=Octubre\r\n"
      "Mes12=Diciembre\r\n"
      "[SNAPMSG]\r\n"
      "Marco=31\r\n"
      "Interior=112\r\n"
      "Sombra=8\r\n"
      "SonidoOK=No\r\n"
      "SonidoError=0\r\n");
  EXPECT_EQ('/', settings.separator);
  EXPECT_EQ(12, settings.dateColumn);
  EXPECT_STREQ("MDA", settings.dateOrder);
  EXPECT_EQ("Enero", MonthName(1));
  EXPECT_EQ("Febrero", MonthName(2));
  EXPECT_EQ("Mar", MonthName(3));  // no key: the default stays
  EXPECT_EQ("Octubre", MonthName(10));
  EXPECT_EQ("Diciembre", MonthName(12));
  EXPECT_EQ(31, settings.frameColour);
  EXPECT_EQ(112, settings.interiorColour);
  EXPECT_EQ(8, settings.shadowColour);
  EXPECT_FALSE(settings.soundOk);
  EXPECT_FALSE(settings.soundError);
}

TEST_F(SettingsLoadTest, ShippedSettingsFileSetsEveryKeyToItsDefault) {
  // The path is a macro that has to be defined when the test is compiled. Binary mode hands over
  // the file's line ends untouched.
  std::ifstream shipped(SHIPPED_SETTINGS_FILE, std::ios::binary);
  ASSERT_TRUE(shipped) << SHIPPED_SETTINGS_FILE;
  std::ostringstream contents;
  contents << shipped.rdbuf();
  // Every value away from its default first, so that a key the file leaves out shows.
  std::string others = "[Fecha]\r\nSeparador=/\r\nComienzo=10\r\nFormato=ADM\r\n";
  for (int month = 1; month <= 12; ++month) others += "Mes" + std::to_string(month) + "=X\r\n";
  others += "Buscar=1\r\n";
  others += "[snapmsg]\r\nMarco=1\r\nInterior=2\r\nSombra=3\r\nSonidoOK=No\r\nSonidoError=No\r\n";
  // The order of the two loads matters: the first moves the values off their defaults, and the
  // second has to bring each one back from the shipped file alone.
  LoadFromIni(others);
  LoadFromIni(contents.str());
  ExpectDefaults(settings);
  const char* const months[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(months[month - 1], MonthName(month));
}

// An empty value gives a blank, while a missing key keeps the current separator. Quotes are not
// stripped, so "x" in quotes gives the quote itself, and a last line without a line end still
// counts.
TEST_F(SettingsLoadTest, SeparatorIsTheValuesFirstCharacterOrABlank) {
  const struct {
    const char* line;
    char expected;
  } cases[] = {
      {"Separador=\r\n", ' '}, {"Separador=  ;nada\r\n", ' '}, {"Separador=--\r\n", '-'},
      {"Separador=/", '/'},    {"Separador=\"x\"\r\n", '"'},   {"Otra=/\r\n", '.'},  // missing: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A full stop is neither the default nor in any of the values, so it survives only where the
    // key is missing.
    settings.separator = '.';
    LoadFromIni(std::string("[Fecha]\r\n") + c.line);
    EXPECT_EQ(c.expected, settings.separator);
  }
}

// The value is masked to 8 bits and then read as signed: 200 becomes 200 - 256 = -56, and -1
// becomes 255, then -1 again. A key without digits gives 0, not the current column.
TEST_F(SettingsLoadTest, DateColumnKeepsTheLow8Bits) {
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"70", 70}, {"127", 127}, {"128", -128}, {"300", 44}, {"200", -56}, {"-1", -1}, {"abc", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    LoadFromIni(std::string("[Fecha]\r\nComienzo=") + c.value + "\r\n");
    EXPECT_EQ(c.expected, settings.dateColumn);
  }
}

// Three characters pass when their codes add up to 210: D + D + J is 68 + 68 + 74 = 210, but D + M
// + B is 211. The 5-byte buffer has room for a fourth character, so DMAX arrives with length 4 and
// is refused instead of being cut to a valid DMA.
TEST_F(SettingsLoadTest, DateOrderIsUpperCasedAndTakenOnlyWhenItPassesItsCheck) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"mda", "MDA"},    {"AdM ;x", "ADM"},    {"DDJ", "DDJ"},  // D + D + J add up as D + M + A do
      {"DM", "AMD"},     {"DMAX", "AMD"},      {"", "AMD"},
      {"DMB", "AMD"},    {"~~\xD6", "~~\xD6"},  // 126 + 126 - 42: the codes count as signed bytes
      {")\x80)", "AMD"},                        // 41 + 128 + 41 would be 210 unsigned, but 0x80 is -128
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // AMD is a valid order but not the default, so a refused value shows that the current order
    // was kept, not reset. With its zero byte it just fills the 4-byte field.
    std::strcpy(settings.dateOrder, "AMD");
    LoadFromIni(std::string("[Fecha]\r\nFormato=") + c.value + "\r\n");
    EXPECT_STREQ(c.expected, settings.dateOrder);
  }
}

// Load passes 14 bytes as the size of a name, zero byte included, so the 20 letters stop at m, the
// 13th. Quotes stay part of the name.
TEST_F(SettingsLoadTest, MonthNameKeepsAtMost13Characters) {
  LoadFromIni("[Fecha]\r\nMes1=abcdefghijklmnopqrst\r\nMes11=\"Nov\" ;c\r\n");
  EXPECT_EQ("abcdefghijklm", MonthName(1));
  EXPECT_EQ("\"Nov\"", MonthName(11));
  EXPECT_EQ("Dic", MonthName(12));
}

TEST_F(SettingsLoadTest, DateSearchTakesTheIntegerOrKeepsItsValue) {
  const struct {
    const char* file;
    int expected;
  } cases[] = {
      {"[Fecha]\r\nBuscar=1\r\n", 1},     // on everywhere
      {"[Fecha]\r\nBuscar=0\r\n", 0},     // off everywhere
      {"[Fecha]\r\nBuscar=-1\r\n", -1},   // left to the program
      {"[Fecha]\r\nComienzo=60\r\n", 5},  // missing: unchanged
      {"[Fecha]\r\nBuscar=abc\r\n", 0},   // present without digits
      {"[FECHA]\r\nbuscar=1\r\n", 1},     // names in either case
      {"[snapmsg]\r\nBuscar=1\r\n", 5},   // another section's key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // 5 is neither the default -1 nor a value in the table, so it can only remain when no key was
    // taken.
    settings.dateSearch = 5;
    LoadFromIni(c.file);
    EXPECT_EQ(c.expected, settings.dateSearch);
  }
}

// The export form decides only when the value is negative; for 0 and above both forms give the
// same answer. No file is involved, so each row builds its own Settings.
TEST(SearchesDateTest, PositiveAlwaysZeroNeverNegativeOutsideTheClassicExportForm) {
  const struct {
    std::int16_t dateSearch;
    bool classicExportForm;
    bool searches;
  } cases[] = {
      {1, false, true},     // on everywhere
      {1, true, true},      // the classic form too
      {7, true, true},      // any positive value
      {0, false, false},    // off everywhere
      {0, true, false},     // the classic form too
      {-1, false, true},    // the screen, or an export in another form
      {-1, true, false},    // an export in the classic form
      {-300, false, true},  // any negative value
      {-300, true, false},  // and the classic form still off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dateSearch) + (c.classicExportForm ? " classic" : " other"));
    Settings settings;
    settings.dateSearch = c.dateSearch;
    EXPECT_EQ(c.searches, SearchesDate(settings, c.classicExportForm));
  }
}

// Load applies no mask of its own to colours, unlike the date column, so -1 stays -1.
TEST_F(SettingsLoadTest, ColoursTakeTheIntegerAsItIs) {
  LoadFromIni("[snapmsg]\r\nMarco=\r\nInterior=-1\r\nSombra=65543\r\n");
  EXPECT_EQ(0, settings.frameColour);  // present without digits
  EXPECT_EQ(-1, settings.interiorColour);
  EXPECT_EQ(7, settings.shadowColour);  // the low 16 bits of 0x10007
}

// Only the first character decides, so " 1" is off because its blank comes first. An empty value
// is off too, unlike a missing key.
TEST_F(SettingsLoadTest, ToneFlagsAreOnFor1OrS) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"Si", true},  {"s", true},  {"1", true}, {"S\xA1", true},  // Sí
               {"No", false}, {"0", false}, {"", false}, {"si", true},    {" 1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    LoadFromIni(std::string("[snapmsg]\r\nSonidoOK=") + c.value + "\r\nSonidoError=" + c.value + "\r\n");
    EXPECT_EQ(c.on, settings.soundOk);
    EXPECT_EQ(c.on, settings.soundError);
  }
}

// Load hands the current flag to the reader as "1" or "0" and interprets the answer like a value
// from the file, so both states have to survive that round trip.
TEST_F(SettingsLoadTest, MissingToneKeyLeavesTheFlagAsItWas) {
  settings.soundOk = false;
  LoadFromIni("[snapmsg]\r\nSonidoError=No\r\n");
  EXPECT_FALSE(settings.soundOk);
  EXPECT_FALSE(settings.soundError);
  settings.soundOk = true;
  LoadFromIni("[snapmsg]\r\n");
  EXPECT_TRUE(settings.soundOk);
}

// Each key stands under the section that Load does not ask for it, so none may take effect.
TEST_F(SettingsLoadTest, KeysAreReadOnlyInTheirOwnSection) {
  LoadFromIni("[snapmsg]\r\nComienzo=10\r\nMes1=Enero\r\n[Fecha]\r\nMarco=31\r\nSonidoOK=0\r\n");
  ExpectDefaults(settings);
}

}  // namespace
}  // namespace settings
