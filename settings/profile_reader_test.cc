/*
 * Checks the reading of strings and numbers from profile files held in memory. The fixture's two
 * helpers store the given contents under one path, call the getter and check that the file was
 * closed again; the string helper also checks the output buffer. The tables of cases run through
 * these helpers, so each row replaces what the last one stored. A default that the files do not
 * contain tells a missing key from a value that is present but empty or without digits.
 */
#include "settings/profile_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"

namespace settings {
namespace {

using namespace std::string_literals;

constexpr const char* kPath = "SNAPMSG.INI";
// As large as the reader's own piece buffer, so a value from one piece of 255 characters fits
// uncut; a long value that still comes back short was cut by the piece limit, not by this size.
constexpr long kGetterBytes = 256;

class ProfileReaderTest : public ::testing::Test {
 protected:
  // The string value of `key` in `section` of a file holding `contents`, read into `size` bytes.
  std::string GetString(const std::string& contents, const char* section, const char* key, long size = kGetterBytes,
                        const char* defaultValue = "<default>") {
    files.SetContents(kPath, contents);
    std::string output(static_cast<std::size_t>(size) + 1, '#');  // one byte past the buffer, to see overruns
    const long length = ProfileGetString(files, section, key, defaultValue, &output[0], size, kPath);
    EXPECT_EQ('#', output[static_cast<std::size_t>(size)]) << "wrote past the output buffer";
    EXPECT_EQ(0, files.OpenCount(kPath)) << "the file was left open";
    // Cuts at the first zero byte. Had the getter written none, the '#' filling would be counted
    // too and the comparison with the returned length would fail.
    output.resize(std::strlen(output.c_str()));
    EXPECT_EQ(static_cast<long>(output.size()), length);
    return output;
  }
  std::int16_t GetInt(const std::string& contents, const char* section, const char* key,
                      std::int16_t defaultValue = 99) {
    files.SetContents(kPath, contents);
    const std::int16_t value = ProfileGetInt(files, section, key, defaultValue, kPath);
    EXPECT_EQ(0, files.OpenCount(kPath)) << "the file was left open";
    return value;
  }

  // GoogleTest builds a new fixture for each test, so neither the contents nor a FailOpen set in
  // one test reaches the next.
  platform::MemoryFileSystem files;
};

// A value that opens with a quote is cut after the next quote, so the ';' in "En;ero" survives;
// a"b;c" opens with a letter, so its ';' cuts it to a"b. Trimming comes last and applies to both
// kinds, which is why the unclosed "En;ero loses its two trailing blanks.
TEST_F(ProfileReaderTest, StringValueKeepsQuotesDropsCommentsAndTrailingWhitespace) {
  const struct {
    const char* name;
    // A std::string, because one row has a zero byte in the middle: with the s suffix its literal
    // keeps its full length, while a plain literal would be cut there on conversion.
    std::string contents;
    const char* key;
    std::string expected;
  } cases[] = {
      {"empty value mid-file", "[Fecha]\r\nSeparador=\r\nComienzo=64\r\n", "Separador", ""},
      {"empty value on a last line without line end", "[Fecha]\r\nSeparador=", "Separador", ""},
      {"blank and a comment only", "[Fecha]\r\nSeparador= ;nada\r\n", "Separador", ""},
      {"one character", "[Fecha]\r\nSeparador=-\r\n", "Separador", "-"},
      {"comment after the value", "[Fecha]\r\nMes1=Enero ;primer mes\r\n", "Mes1", "Enero"},
      {"';' inside quotes, text after the closing quote dropped", "[Fecha]\r\nMes1=\"En;ero\"  ;c\r\n", "Mes1",
       "\"En;ero\""},
      {"blank inside quotes survives", "[Fecha]\r\nMes1=\" Ene\"\r\n", "Mes1", "\" Ene\""},
      {"no closing quote: nothing cut", "[Fecha]\r\nMes1=\"En;ero  \r\n", "Mes1", "\"En;ero"},
      {"quote later in the value is plain", "[Fecha]\r\nMes1=a\"b;c\"\r\n", "Mes1", "a\"b"},
      {"leading blanks kept", "[Fecha]\r\nMes1=  Ene\r\n", "Mes1", "  Ene"},
      {"all six whitespace bytes trimmed", "[Fecha]\r\nMes1=a\tb \t\x0B\x0C\r\n", "Mes1", "a\tb"},
      {"0xA0 is no whitespace", "[Fecha]\r\nMes1=Ene\xA0\r\n", "Mes1", "Ene\xA0"},  // á
      {"0x1A ends the file", "[Fecha]\r\nMes1=Ene\x1A;x\r\nMes2=Feb\r\n", "Mes1", "Ene"},
      {"bare LF line ends", "[Fecha]\nMes1=Ene\nMes2=Feb\n", "Mes2", "Feb"},
      {"stray CRs dropped", "[Fecha]\r\r\nMes1=E\rne\r\r\n", "Mes1", "Ene"},
      {"a zero byte ends the value", "[Fecha]\r\nMes1=En\0ero\r\n"s, "Mes1", "En"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, GetString(c.contents, "Fecha", c.key));
  }
}

// The character right after the name decides: [Fechas] matches five letters and then has 's' where
// ']' must stand, and Separadores has 'e' where '=' must stand. [Fech] fails earlier, its ']'
// being compared with the 'a'. A second [Fecha] header ends the search like any other header.
TEST_F(ProfileReaderTest, FindsOnlyExactNamesInTheFirstMatchingSection) {
  const struct {
    const char* name;
    std::string contents;
    std::string expected;
  } cases[] = {
      {"names in other cases", "[FECHA]\r\nseparador=/\r\n", "/"},
      {"text after ']' ignored", "[fecha] ; la fecha\r\nSEPARADOR=/\r\n", "/"},
      {"comments and other keys passed over", "[Fecha]\r\n;Separador=-\r\n\r\nComienzo=64\r\nSeparador=/\r\n", "/"},
      {"first of two key lines", "[Fecha]\r\nSeparador=/\r\nSeparador=-\r\n", "/"},
      {"blank before the key", "[Fecha]\r\n Separador=/\r\n", "<default>"},
      {"blank before '='", "[Fecha]\r\nSeparador =/\r\n", "<default>"},
      {"blank before '['", " [Fecha]\r\nSeparador=/\r\n", "<default>"},
      {"blank before ']'", "[Fecha ]\r\nSeparador=/\r\n", "<default>"},
      {"longer section name", "[Fechas]\r\nSeparador=/\r\n", "<default>"},
      {"shorter section name", "[Fech]\r\nSeparador=/\r\n", "<default>"},
      {"longer key", "[Fecha]\r\nSeparadores=/\r\n", "<default>"},
      {"key before its section", "Separador=/\r\n[Fecha]\r\n", "<default>"},
      {"key after the next section begins", "[Fecha]\r\nComienzo=64\r\n[Otra]\r\nSeparador=/\r\n", "<default>"},
      {"key only in a second [Fecha]", "[Fecha]\r\nComienzo=64\r\n[Fecha]\r\nSeparador=/\r\n", "<default>"},
      {"key after 0x1A", "[Fecha]\r\n\x1ASeparador=/\r\n", "<default>"},
      {"header without line end, file ends", "[Fecha]", "<default>"},
      {"empty file", "", "<default>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, GetString(c.contents, "Fecha", "Separador"));
  }
}

TEST_F(ProfileReaderTest, KeyIsNotMatchedByALongerKeyOrAnotherAlphabet) {
  // The longer key comes first on purpose: a comparison of the four characters alone would stop at
  // Mes10 and give Oct.
  EXPECT_EQ("Ene", GetString("[Fecha]\r\nMes10=Oct\r\nMes1=Ene\r\n", "Fecha", "Mes1"));
  EXPECT_EQ("Oct", GetString("[Fecha]\r\nMes1=Ene\r\nMes10=Oct\r\n", "Fecha", "Mes10"));
  // Only a to z fold: é (0x82) and É (0x90) stay different.
  EXPECT_EQ("<default>", GetString("[Fecha]\r\nA\x90=1\r\n", "Fecha", "a\x82"));
  EXPECT_EQ("1", GetString("[Fecha]\r\nA\x82=1\r\n", "Fecha", "a\x82"));
}

// The first piece takes 255 characters, so after 255 x's the next piece starts at Mes1=. With 254
// x's the M still falls into the first piece and the next one starts at es1=, which is no match.
// In the last row Mes1= uses 5 of the 255 characters and leaves 250 for the value.
TEST_F(ProfileReaderTest, LongLinesAreReadAsPiecesOf255Characters) {
  const std::string x254(254, 'x'), x255(255, 'x');
  const struct {
    const char* name;
    std::string contents;
    std::string expected;
  } cases[] = {
      {"a piece after 255 characters is judged as a line", "[Fecha]\r\n" + x255 + "Mes1=Ene\r\n", "Ene"},
      {"inside the first piece it is not", "[Fecha]\r\n" + x254 + "Mes1=Ene\r\n", "<default>"},
      {"a piece that begins with '[' ends the section", "[Fecha]\r\n" + x255 + "[x\r\nMes1=Ene\r\n", "<default>"},
      {"a piece that is a header opens the section", x255 + "[Fecha]\r\nMes1=Ene\r\n", "Ene"},
      {"a value is cut at the piece's end", "[Fecha]\r\nMes1=" + x255 + "\r\n", std::string(250, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, GetString(c.contents, "Fecha", "Mes1"));
  }
}

TEST_F(ProfileReaderTest, StringIsCutToTheOutputBuffer) {
  const std::string file = "[Fecha]\r\nMes1=abcdefghijklmnopqrst\r\n";  // 20 characters
  // A size of 14 leaves 13 characters and the zero byte; a size of 1 leaves room for the zero byte
  // alone, so the result is empty with length 0.
  EXPECT_EQ("abcdefghijklm", GetString(file, "Fecha", "Mes1", 14));
  EXPECT_EQ("a", GetString(file, "Fecha", "Mes1", 2));
  EXPECT_EQ("", GetString(file, "Fecha", "Mes1", 1));
  EXPECT_EQ("<de", GetString(file, "Fecha", "Mes2", 4));  // the default is cut the same way
}

TEST_F(ProfileReaderTest, DefaultMayBeTheOutputBufferItself) {
  files.SetContents(kPath, "[Fecha]\r\nMes1=Enero\r\n");
  char name[14] = "Ene";
  // Mes2 is missing, so the default is copied onto itself and must come out unchanged. The next
  // call finds Mes1 and overwrites the same buffer.
  EXPECT_EQ(3, ProfileGetString(files, "Fecha", "Mes2", name, name, sizeof name, kPath));
  EXPECT_STREQ("Ene", name);
  EXPECT_EQ(5, ProfileGetString(files, "Fecha", "Mes1", name, name, sizeof name, kPath));
  EXPECT_STREQ("Enero", name);
}

TEST_F(ProfileReaderTest, MissingOrUnreadableFileGivesTheDefault) {
  char output[16];
  EXPECT_EQ(4, ProfileGetString(files, "Fecha", "Mes1", "Ene.", output, sizeof output, "NOWHERE.INI"));
  EXPECT_STREQ("Ene.", output);
  EXPECT_EQ(-7, ProfileGetInt(files, "Fecha", "Comienzo", -7, "NOWHERE.INI"));

  // The file holds 10 but its opening is made to fail, so 64 can only be the default.
  files.SetContents(kPath, "[Fecha]\r\nComienzo=10\r\n");
  files.FailOpen(kPath);
  EXPECT_EQ(64, ProfileGetInt(files, "Fecha", "Comienzo", 64, kPath));
}

// Digits add up modulo 2^32, the sign is applied, and the low 16 bits are then read as signed. For
// -65606 the negated number is 0xFFFEFFBA; its low half 0xFFBA is 65466, and 65466 - 65536 gives
// -70. In the same way 32768 is 0x8000 and becomes -32768.
TEST_F(ProfileReaderTest, IntegerTakesSignAndDigitsAndKeepsTheLow16Bits) {
  const struct {
    // The row with 0xA0 spells it in octal because an octal escape ends after three digits; a
    // hexadecimal one would take the following 5 as part of itself.
    const char* line;
    std::int16_t expected;
  } cases[] = {
      {"Comienzo=64\r\n", 64},
      {"Comienzo=abc\r\n", 0},  // present without digits: 0, not the default
      {"Comienzo=\r\n", 0},
      {"Comienzo=", 0},
      {"Comienzo=+70", 70},
      {"Comienzo=-1", -1},
      {"Comienzo=65606", 70},  // 0x10046
      {"Comienzo=-65606", -70},
      {"Comienzo=32768", -32768},
      {"Comienzo=4294967366", 70},  // 2^32 + 70: a long run of digits wraps harmlessly
      {"Comienzo=0x1F", 0},
      {"Comienzo= 70 ;comentario", 70},
      {"Comienzo=\t\x0B\x0C 12", 12},
      {"Comienzo=7x9", 7},
      {"Comienzo=- 5", 0},
      {"Comienzo=\"70\"", 0},  // the number rule knows no quotes
      {"Comienzo=\2405", 0},   // 0xA0 (á, octal 240) is no whitespace
      {"Otra=5", 99},          // missing: the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.expected, GetInt(std::string("[Fecha]\r\n") + c.line, "Fecha", "Comienzo"));
  }
}

// The values begin at offsets 19 and 38 of 42 characters. Below 19 the '=' is not there yet and
// the key is missing; at 19 the value is empty, and from 20 on it is "/", however much of the
// comment follows. The number goes from 99 to 0 at 38, to 6 at 39 and to 64 from 40 on.
TEST_F(ProfileReaderTest, GoodFileCutAtEveryLength) {
  const std::string file = "[Fecha]\r\nSeparador=/ ;barra\r\nComienzo=64\r\n";
  const std::size_t separatorValue = file.find("Separador=") + 10;
  const std::size_t columnValue = file.find("Comienzo=") + 9;
  for (std::size_t length = 0; length <= file.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string cut = file.substr(0, length);
    EXPECT_EQ(length < separatorValue    ? "<default>"
              : length == separatorValue ? ""
                                         : "/",
              GetString(cut, "Fecha", "Separador"));
    const std::int16_t column = length < columnValue        ? 99
                                : length == columnValue     ? 0
                                : length == columnValue + 1 ? 6
                                                            : 64;
    EXPECT_EQ(column, GetInt(cut, "Fecha", "Comienzo"));
  }
}

// Random files of the bytes that matter to the reader. GetString checks that the output stays in
// its buffer, is terminated and matches the length returned; the sanitizer build checks the rest.
TEST_F(ProfileReaderTest, RandomFilesNeverLeadOutsideTheBuffers) {
  // The 300 y's run past a piece's 255 characters, so the parts after them can land at odd places
  // in a piece. The zero byte needs the s suffix, or it would become an empty string.
  const std::vector<std::string> parts = {"[Fecha]", "[",  "]",    "=",   ";",    "\"",    " ", "\t",
                                          "\r",      "\n", "\x1A", "\0"s, "Mes1", "mes1=", "x", std::string(300, 'y')};
  // A fixed seed, so every run builds the same files and a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string contents;
    const int partCount = static_cast<int>(random() % 40);
    for (int i = 0; i < partCount; ++i) contents += parts[random() % parts.size()];
    SCOPED_TRACE(testing::PrintToString(contents));
    // Sizes run from 1, where only the zero byte fits, to 20. The returned values are ignored,
    // since the helpers do the checking.
    GetString(contents, "Fecha", "Mes1", static_cast<long>(1 + random() % 20));
    GetInt(contents, "Fecha", "Mes1");
  }
}

TEST_F(ProfileReaderTest, FindKeyGivesTheValueIndexAndTheKeyLine) {
  files.SetContents(kPath, "[Fecha]\r\nSeparador=/\r\nComienzo=64 ;x\r\n[snapmsg]\r\nMarco=31\r\n");
  // The test holds the reader itself, because the getters open the file anew for each call and
  // would always search from its start.
  platform::DosTextReader reader(files.Open(kPath, platform::OpenMode::kRead));
  char line[kGetterBytes];
  EXPECT_EQ(9, ProfileFindKey("fecha", "COMIENZO", line, sizeof line, reader));  // "Comienzo=" is 9 long
  // The search returns the piece uncut: comment and newline are still there, since the value rules
  // are applied only by the getters.
  EXPECT_STREQ("Comienzo=64 ;x\n", line);
  // A second search goes on from where the first one stopped.
  EXPECT_EQ(0, ProfileFindKey("Fecha", "Separador", line, sizeof line, reader));
}

TEST_F(ProfileReaderTest, WinIniGettersReadWinIniInTheCurrentDirectory) {
  // The contents are stored under the lower-case name that the getters pass on. Each default
  // differs from the value in the file, so yes and 2 must have been read from it.
  files.SetContents("win.ini", "[windows]\r\nBeep=yes ;x\r\nKeyboardDelay=2\r\n");
  char output[16];
  EXPECT_EQ(3, ProfileGetStringWinIni(files, "Windows", "beep", "no", output, sizeof output));
  EXPECT_STREQ("yes", output);
  EXPECT_EQ(2, ProfileGetIntWinIni(files, "windows", "KeyboardDelay", 0));
  EXPECT_EQ(5, ProfileGetIntWinIni(files, "windows", "Missing", 5));
}

}  // namespace
}  // namespace settings
