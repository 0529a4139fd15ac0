#ifndef PLATFORM_SYSTEM_CLOCK_H_
#define PLATFORM_SYSTEM_CLOCK_H_

#include "platform/clock.h"

namespace platform {

// Today's date in the local time zone.
class SystemClock : public Clock {
 public:
  CalendarDate Today() override;
};

}  // namespace platform

#endif  // PLATFORM_SYSTEM_CLOCK_H_
