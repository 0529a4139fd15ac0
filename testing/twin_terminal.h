#ifndef TESTING_TWIN_TERMINAL_H_
#define TESTING_TWIN_TERMINAL_H_

#include <string>
#include <utility>

#include "terminal/terminal.h"
#include "testing/memory_screen.h"
#include "testing/recording_speaker.h"
#include "testing/scripted_keyboard.h"

namespace terminal {

// The user's terminal for the capture program's tests: a screen of cells, a keyboard that gives a
// key at every read, and a speaker that notes its tones, held together as the Terminal the program
// draws on. At every key read it keeps what the user saw while the program waited: the screen, the
// cursor and the tones played until then. Its parts can be replaced one by one (`screen =
// MemoryScreen(...)`); the Terminal refers to them, so the twin itself is never copied.
struct TwinTerminal {
  explicit TwinTerminal(int columns = 80, int rows = 25) : screen(columns, rows) { WatchKeyReads(); }
  TwinTerminal(const TwinTerminal&) = delete;
  TwinTerminal& operator=(const TwinTerminal&) = delete;

  // A keyboard afresh, which notes what was shown at each of its reads as the first one did.
  void ReplaceKeyboard(ScriptedKeyboard fresh) {
    keyboard = std::move(fresh);
    WatchKeyReads();
  }

  // Characters of `count` cells along a row of the screen as it was at the last key read.
  std::string ShownCharacters(int column, int row, int count) const {
    return shownAtKey.Characters(column, row, count);
  }

  MemoryScreen screen;
  ScriptedKeyboard keyboard;
  RecordingSpeaker speaker;
  Terminal terminal{screen, keyboard, speaker};

  MemoryScreen shownAtKey{1, 1};  // the screen at the last key read; one blank cell before any
  CursorShape cursorAtKey = CursorShape::kNormal;
  std::string playedAtKey;  // the tones played before the last key read

 private:
  void WatchKeyReads() {
    keyboard.whileWaiting = [this] {
      shownAtKey = screen;
      cursorAtKey = screen.Cursor();
      playedAtKey = speaker.Played();
    };
  }
};

}  // namespace terminal

#endif  // TESTING_TWIN_TERMINAL_H_
