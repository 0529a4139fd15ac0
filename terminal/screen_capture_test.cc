/*
 * Runs CaptureScreen against an in-memory environment, file reader and process runner, and checks
 * which source wins and what picture it leaves. The snapshot, the pane and the console each hold a
 * different text and width, so the picture tells where it came from, and the record of commands
 * and reads tells what else was tried on the way. One table drives it all, and each row gets new
 * doubles, so nothing carries over.
 */
#include "terminal/screen_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/fixed_character_width.h"
#include "testing/memory_environment.h"
#include "testing/memory_whole_file_reader.h"
#include "testing/scripted_process_runner.h"

namespace terminal {
namespace {

// A snapshot file of 2 x 1 cells, "Ss".
const std::string kSnapshot = std::string("\x01\x02\x00\x00", 4) + "S\x07s\x07";
// tmux's pane %5: 3 x 1 cells, "tmx".
const char kSizeCommand[] = "tmux -u display-message -p -t %5 #{pane_width} #{pane_height}";
// %5 is the pane id that the rows put in TMUX_PANE; the two have to change together.
const char kCellsCommand[] = "tmux -u capture-pane -p -e -N -t %5";
// Virtual console 2: 4 x 1 cells, "VCON"; vcsa's character bytes are font positions, unused.
const std::string kVcsa = std::string("\x01\x04\x00\x00", 4) + "\x01\x07\x02\x07\x03\x07\x04\x07";

// Lays out the cells as vcsu does, with four bytes per cell in the machine's own byte order, which
// is why the values are copied as they lie in memory. "VCON" takes 16 bytes.
std::string CodePoints(const std::vector<std::uint32_t>& codePoints) {
  std::string bytes(codePoints.size() * 4, '\0');
  std::memcpy(&bytes[0], codePoints.data(), bytes.size());
  return bytes;
}

// The terminals the program may run on: {columns, rows, decodesUtf8, virtualConsole, hasConsoleSpeaker}.
const platform::TerminalFacts kEmulator{5, 2, false, 0, false};         // a terminal emulator of 5 x 2
const platform::TerminalFacts kConsole{6, 3, true, 2, true};            // console 2, in UTF-8 mode
const platform::TerminalFacts kLatinConsole{6, 3, false, 2, true};      // console 2, not in UTF-8 mode
const platform::TerminalFacts kUnreadableConsole{6, 3, true, 3, true};  // console 3, whose devices cannot be read
// With no size known, the blank picture falls back to 80 x 25.
const platform::TerminalFacts kNoTerminal{};

// What the capture consulted: the tmux commands run (by their name) and the files read.
std::string Consulted(const platform::ScriptedProcessRunner& programs, const platform::MemoryWholeFileReader& files) {
  // Commands are listed before files, whichever came first. Cutting at " -p" drops the pane and
  // the format; the blank before the dash keeps the cut from falling inside "capture-pane". A
  // command without " -p" would be listed whole.
  std::string consulted;
  for (const std::string& run : programs.Runs()) consulted += run.substr(0, run.find(" -p")) + "; ";
  for (const std::string& path : files.Reads()) consulted += path + "; ";
  return consulted;
}

// Besides the order of sources, the rows fix where the search ends. A named snapshot that fails
// leaves tmux and the console untouched, while a silent tmux lets the console try. The terminal's
// UTF-8 flag is copied for the console only: a snapshot gives false although kConsole has it true,
// and a pane gives true although kEmulator has it false.
TEST(CaptureScreenTest, TakesTheFirstSourceThatApplies) {
  const char* const kSnapshotPath = "/run/user/screen";
  const struct {
    const char* why;
    const char* snapshot;  // SNAPMSG_SCREEN; null: not set
    const char* tmux;      // TMUX
    const char* pane;      // TMUX_PANE
    bool tmuxAnswers;
    platform::TerminalFacts terminal;
    ScreenSource source;
    std::string firstRow;  // the picture's characters on row 0
    int rows;
    bool decodesUtf8;
    const char* consulted;
  } cases[] = {
      {"a snapshot comes before everything", kSnapshotPath, "/run/tmux/1000/default,1,0", "%5", true, kConsole,
       ScreenSource::kSnapshotFile, "Ss", 1, false, "/run/user/screen; "},
      {"a snapshot that cannot be read is not made up for", "/run/user/missing", "/run/tmux/1000/default,1,0", "%5",
       true, kConsole, ScreenSource::kUnreadable, "      ", 3, false, "/run/user/missing; "},
      {"an empty SNAPMSG_SCREEN names no snapshot", "", "/run/tmux/1000/default,1,0", "%5", true, kConsole,
       ScreenSource::kTmuxPane, "tmx", 1, true, "tmux -u display-message; tmux -u capture-pane; "},
      {"inside tmux, the pane", nullptr, "/run/tmux/1000/default,1,0", "%5", true, kEmulator, ScreenSource::kTmuxPane,
       "tmx", 1, true, "tmux -u display-message; tmux -u capture-pane; "},
      {"TMUX_PANE alone is left over from another tmux", nullptr, nullptr, "%5", true, kConsole,
       ScreenSource::kVirtualConsole, "VCON", 1, true, "/dev/vcsa2; /dev/vcsu2; "},
      {"TMUX without a pane", nullptr, "/run/tmux/1000/default,1,0", "", true, kEmulator, ScreenSource::kNone, "     ",
       2, false, ""},
      {"a tmux that does not answer gives way to the console", nullptr, "/run/tmux/1000/default,1,0", "%5", false,
       kConsole, ScreenSource::kVirtualConsole, "VCON", 1, true, "tmux -u display-message; /dev/vcsa2; /dev/vcsu2; "},
      {"a tmux that does not answer, in a terminal emulator", nullptr, "/run/tmux/1000/default,1,0", "%5", false,
       kEmulator, ScreenSource::kUnreadable, "     ", 2, false, "tmux -u display-message; "},
      {"a console outside UTF-8 mode", nullptr, nullptr, nullptr, true, kLatinConsole, ScreenSource::kVirtualConsole,
       "VCON", 1, false, "/dev/vcsa2; /dev/vcsu2; "},
      {"a console whose devices cannot be read", nullptr, nullptr, nullptr, true, kUnreadableConsole,
       ScreenSource::kUnreadable, "      ", 3, false, "/dev/vcsa3; "},
      {"a terminal emulator outside tmux: none applies; blank, as large as its window", nullptr, nullptr, nullptr, true,
       kEmulator, ScreenSource::kNone, "     ", 2, false, ""},
      {"no terminal at all: blank, 80 x 25", nullptr, nullptr, nullptr, true, kNoTerminal, ScreenSource::kNone,
       std::string(80, ' '), 25, false, ""},
  };
  const platform::FixedCharacterWidth widths{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    platform::MemoryEnvironment environment;
    // Null leaves a variable unset and "" sets it empty. The capture treats both as absent, which
    // the rows with an empty SNAPMSG_SCREEN and an empty TMUX_PANE check.
    if (c.snapshot != nullptr) environment.Set("SNAPMSG_SCREEN", c.snapshot);
    if (c.tmux != nullptr) environment.Set("TMUX", c.tmux);
    if (c.pane != nullptr) environment.Set("TMUX_PANE", c.pane);
    platform::ScriptedProcessRunner programs;
    // Without answers the size query fails, and the capture must give up on tmux there: those rows
    // expect display-message but no capture-pane.
    if (c.tmuxAnswers) {
      programs.Answer(kSizeCommand, "3 1\n");
      programs.Answer(kCellsCommand, "tmx\n");
    }
    // The same files are present in every row, whether or not the row should read them. Only
    // console 2 has devices, so console 3 fails at its first read.
    platform::MemoryWholeFileReader files;
    files.Put(kSnapshotPath, kSnapshot);
    files.Put("/dev/vcsa2", kVcsa);
    files.Put("/dev/vcsu2", CodePoints({'V', 'C', 'O', 'N'}));

    ScreenImage image;
    EXPECT_EQ(c.source, CaptureScreen({environment, programs, files, widths}, c.terminal, image));
    // The loop below indexes the cells by column, so a wrong count has to stop the test here. A
    // blank 6 x 3 picture must have 18 cells.
    ASSERT_EQ(c.firstRow.size() * static_cast<std::size_t>(c.rows), image.cells.size());
    EXPECT_EQ(static_cast<int>(c.firstRow.size()), image.columns);
    EXPECT_EQ(c.rows, image.rows);
    std::string firstRow;
    // Cells are stored row by row, so the first `columns` of them are row 0.
    for (int column = 0; column < image.columns; ++column) {
      firstRow += static_cast<char>(image.cells[static_cast<std::size_t>(column)].character);
    }
    EXPECT_EQ(c.firstRow, firstRow);
    EXPECT_EQ(c.decodesUtf8, image.terminalDecodesUtf8);
    // An empty string here means that no command was run and no file read, as when no source
    // applies.
    EXPECT_EQ(c.consulted, Consulted(programs, files));
  }
}

}  // namespace
}  // namespace terminal
