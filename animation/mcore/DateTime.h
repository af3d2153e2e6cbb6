#pragma once
// A date and time of six integers with the kit's text form "d.m.y h:mm:ss".
#include <cstdint>

#include "animation/mcore/String.h"

namespace MCore {

struct DateTime {
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;

  bool operator==(const DateTime& o) const {
    return day == o.day && month == o.month && year == o.year && hours == o.hours && minutes == o.minutes &&
           seconds == o.seconds;
  }
  String ToString() const;
  // Day, month and year split at periods, then optionally a blank and hours, minutes, seconds split
  // at colons; overflowing seconds, minutes and hours carry once into the next field. Never fails.
  void FromString(const char* text);
};

}  // namespace MCore
