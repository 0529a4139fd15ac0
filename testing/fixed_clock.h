#ifndef TESTING_FIXED_CLOCK_H_
#define TESTING_FIXED_CLOCK_H_

#include "platform/clock.h"

namespace platform {

// A clock whose today is whatever the test says.
class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate startDate) : today(startDate) {}
  CalendarDate Today() override { return today; }
  void Set(CalendarDate date) { today = date; }

 private:
  CalendarDate today;
};

}  // namespace platform

#endif  // TESTING_FIXED_CLOCK_H_
