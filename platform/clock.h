#ifndef PLATFORM_CLOCK_H_
#define PLATFORM_CLOCK_H_

namespace platform {

struct CalendarDate {
  int year;   // e.g. 2024
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// Today's local date.
struct Clock {
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
};

}  // namespace platform

#endif  // PLATFORM_CLOCK_H_
