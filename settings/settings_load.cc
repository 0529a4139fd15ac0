#include <cstdio>
#include <cstring>

#include "platform/program_path.h"
#include "settings/profile_line.h"
#include "settings/profile_reader.h"
#include "settings/settings.h"

namespace settings {
namespace {

constexpr const char* kSettingsFileName = "SNAPMSG.INI";
constexpr const char* kDateSection = "Fecha";
constexpr const char* kProgramSection = "snapmsg";

// Separador, Formato and the tone flags are read into 5 bytes; a month name into 14, so that a
// name from the file keeps at most 13 characters.
constexpr long kShortValueBytes = 5;
constexpr long kMonthNameValueBytes = 14;
static_assert(kMonthNameValueBytes <= kMonthNameBytes, "month names are read straight into their slots");

// The codes of 'D', 'M' and 'A' add up to this; an order whose codes do not is refused.
constexpr int kDateOrderCodeSum = 'D' + 'M' + 'A';
static_assert(kDateOrderCodeSum == 210, "the order check compares with the sum of D, M and A");

// A flag is on when its value begins with "1", "S" or "s" (Si).
bool IsSwitchedOn(const char* value) { return value[0] == '1' || value[0] == 'S' || value[0] == 's'; }

// Exactly three characters whose codes, as signed bytes, add up to those of D, M and A.
bool IsAcceptableDateOrder(const char* order) {
  if (std::strlen(order) != 3) return false;
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += static_cast<signed char>(order[i]);
  return sum == kDateOrderCodeSum;
}

}  // namespace

int Settings::Load(platform::FileSystem& fileSystem, std::string& programPath) {
  programPath = platform::SiblingPath(programPath, kSettingsFileName);
  if (!fileSystem.Exists(programPath)) return 0;
  const std::string& path = programPath;
  char value[kShortValueBytes] = {};

  const char currentSeparator[2] = {separator, '\0'};
  ProfileGetString(fileSystem, kDateSection, "Separador", currentSeparator, value, sizeof value, path);
  separator = value[0] == '\0' ? ' ' : value[0];

  // Only the low byte is kept: 300 gives 44, and 128 to 255 give a negative column.
  const int column = ProfileGetInt(fileSystem, kDateSection, "Comienzo", dateColumn, path) & 0xFF;
  dateColumn = static_cast<std::int8_t>(column >= 0x80 ? column - 0x100 : column);

  ProfileGetString(fileSystem, kDateSection, "Formato", dateOrder, value, sizeof value, path);
  for (char* c = value; *c != '\0'; ++c) *c = UpperAsciiLetter(*c);
  static_assert(sizeof dateOrder == 4, "three letters and the zero byte are copied");
  if (IsAcceptableDateOrder(value)) std::memcpy(dateOrder, value, sizeof dateOrder);

  for (int month = 1; month <= kMonthCount; ++month) {
    char key[16];
    std::snprintf(key, sizeof key, "Mes%d", month);
    char* name = monthNames[month - 1].data();
    ProfileGetString(fileSystem, kDateSection, key, name, name, kMonthNameValueBytes, path);
  }
  dateSearch = ProfileGetInt(fileSystem, kDateSection, "Buscar", dateSearch, path);

  frameColour = ProfileGetInt(fileSystem, kProgramSection, "Marco", frameColour, path);
  interiorColour = ProfileGetInt(fileSystem, kProgramSection, "Interior", interiorColour, path);
  shadowColour = ProfileGetInt(fileSystem, kProgramSection, "Sombra", shadowColour, path);

  ProfileGetString(fileSystem, kProgramSection, "SonidoOK", soundOk ? "1" : "0", value, sizeof value, path);
  soundOk = IsSwitchedOn(value);
  ProfileGetString(fileSystem, kProgramSection, "SonidoError", soundError ? "1" : "0", value, sizeof value, path);
  soundError = IsSwitchedOn(value);
  return 0;
}

}  // namespace settings
