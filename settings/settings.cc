#include "settings/settings.h"

#include <cstring>

namespace settings {
namespace {

constexpr const char* kDefaultMonthNames[kMonthCount] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                                         "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};

}  // namespace

Settings::Settings() {
  for (int month = 0; month < kMonthCount; ++month) {
    monthNames[month].fill('\0');
    std::strcpy(monthNames[month].data(), kDefaultMonthNames[month]);
  }
}

}  // namespace settings
