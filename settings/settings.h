#ifndef SETTINGS_SETTINGS_H_
#define SETTINGS_SETTINGS_H_

#include <array>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace settings {

constexpr int kMonthCount = 12;
constexpr int kMonthNameBytes = 20;  // a name of up to 19 characters and its zero byte

// What SNAPMSG.INI can adjust: the layout of a header date, the alert box colours and the tones.
// Built with the defaults below, loaded once per run, then only read.
struct Settings {
  Settings();

  // Loads SNAPMSG.INI from the directory of `programPath`, leaving that file's path in it. Each key
  // the file gives replaces the current value; a missing file or key leaves it. Always 0.
  int Load(platform::FileSystem& fileSystem, std::string& programPath);

  char separator = ' ';             // ends the day and the month of a date
  std::int8_t dateColumn = 64;      // where the date begins in its line or screen row
  char dateOrder[4] = "DMA";        // D day, M month, A year
  bool soundOk = true;              // the capture program's success tones
  bool soundError = true;           // the alert box's error tone
  std::int16_t frameColour = 0x4F;  // PC attribute: bright white on red
  std::int16_t interiorColour = 0x4F;
  std::int16_t shadowColour = 0x07;                                       // light grey on black
  std::array<std::array<char, kMonthNameBytes>, kMonthCount> monthNames;  // zero-terminated
  // Whether a header date that does not read at dateColumn is looked for along the sender's line:
  // above 0 always, 0 never, below 0 (the default) on the screen and in exports other than the
  // classic form (80-column separator lines of 0xC4 or 0xCD with the area tag at the right).
  std::int16_t dateSearch = -1;
};

// Whether the header date is searched for when it does not read at its column: on the screen, and in a message of an
// export, classic (80 columns, box lines, the tag at the right) or not. The screen passes false.
bool SearchesDate(const Settings& settings, bool classicExportForm);

}  // namespace settings

#endif  // SETTINGS_SETTINGS_H_
