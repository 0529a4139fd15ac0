/*
 * Gives new settings their default month names and resolves the three-way dateSearch: zero means
 * no, a positive value yes, and a negative one leaves the choice to the export form.
 */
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

bool SearchesDate(const Settings& settings, bool classicExportForm) {
  if (settings.dateSearch < 0) return !classicExportForm;
  return settings.dateSearch > 0;
}

}  // namespace settings
