/*
 * Converts the system time to a local date, or 1 January 1970 when conversion fails.
 */
#include "platform/system_clock.h"

#include <time.h>

namespace platform {

CalendarDate SystemClock::Today() {
  const time_t now = ::time(nullptr);
  struct tm local = {};
  if (::localtime_r(&now, &local) == nullptr) return {1970, 1, 1};
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 are January 2024.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace platform
