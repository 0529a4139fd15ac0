#include "dump/console_output.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/recording_console.h"

namespace dump {
namespace {

// What a line of a message becomes on a UTF-8 console and on an ASCII one, given once in room
// whose bytes past the line are letters that must not show, and once as a text on its own.
struct LineCase {
  const char* name;
  std::string cp437;
  std::string utf8;
  std::string ascii;
};

std::string Times(int count, const std::string& text) {
  std::string repeated;
  for (int index = 0; index < count; ++index) repeated += text;
  return repeated;
}

TEST(ConsoleOutputTest, MessageLinesTakeTheFormsOfTheConsoleWhereverTheirBytesLie) {
  const std::string plain15 = "abcdefghijklmno";
  const LineCase cases[] = {
      {"empty", "", "", ""},
      {"plain, shorter than a block", "Hola", "Hola", "Hola"},
      {"plain, a block and one", plain15 + "pq", plain15 + "pq", plain15 + "pq"},
      {"the last byte of a block", plain15 + "\x82", plain15 + "\xC3\xA9", plain15 + "e"},  // é
      {"the first byte of the next block", plain15 + "p\x82z", plain15 + "p\xC3\xA9z", plain15 + "pez"},
      {"several in one block",
       "\xA0"
       "b\xA4"
       "d\x81",  // á b ñ d ü
       "\xC3\xA1"
       "b\xC3\xB1"
       "d\xC3\xBC",
       "abndu"},
      {"every byte, across three blocks", Times(40, "\x82"), Times(40, "\xC3\xA9"), Times(40, "e")},
      {"control bytes and DEL",
       "a\x01"
       "b\x7F"
       "c\x1B",  // ☺ ⌂ ←
       "a\xE2\x98\xBA"
       "b\xE2\x8C\x82"
       "c\xE2\x86\x90",
       "a?b?c?"},
      {"the edges of plain ASCII", "\x1F ~\x7F\x80",  // ▼, a blank, ~, ⌂ and Ç
       "\xE2\x96\xBC ~\xE2\x8C\x82\xC3\x87", "? ~?C"},
      {"a box line in a long text", plain15 + plain15 + "\xC4\xC4" + plain15,  // ──
       plain15 + plain15 + "\xE2\x94\x80\xE2\x94\x80" + plain15, plain15 + plain15 + "--" + plain15},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string room = c.cp437 + Times(static_cast<int>(ConsoleOutput::kReadAhead), "\x82");
    platform::RecordingConsole utf8(true);
    platform::RecordingConsole ascii(text::OutputCharset::Ascii());
    {
      ConsoleOutput toUtf8(utf8);
      ConsoleOutput toAscii(ascii);
      toUtf8.AddMessageLineInRoom(std::string_view(room.data(), c.cp437.size()));
      toUtf8.AddMessageLine(c.cp437);
      toAscii.AddMessageLineInRoom(std::string_view(room.data(), c.cp437.size()));
      toAscii.AddMessageLine(c.cp437);
    }
    EXPECT_EQ(c.utf8 + "\n" + c.utf8 + "\n", utf8.Output());
    EXPECT_EQ(c.ascii + "\n" + c.ascii + "\n", ascii.Output());
  }
}

TEST(ConsoleOutputTest, LinesGoOutWholeAndInOrderAcrossWrites) {
  // More than one write of 64 KiB holds, in lines with a form of two bytes at their end.
  platform::RecordingConsole console(true);
  std::string expected;
  {
    ConsoleOutput output(console);
    for (int index = 0; index < 5000; ++index) {
      const std::string number = std::to_string(index);
      const std::string line = number + std::string(20, ' ') + "\x82";
      const std::string room = line + std::string(ConsoleOutput::kReadAhead, 'x');
      output.AddMessageLineInRoom(std::string_view(room.data(), line.size()));
      expected += number + std::string(20, ' ') + "\xC3\xA9\n";
    }
  }
  EXPECT_EQ(expected, console.Output());
}

}  // namespace
}  // namespace dump
