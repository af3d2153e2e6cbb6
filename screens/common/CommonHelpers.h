#pragma once
// Clock helpers shared by the screens and the save device.
//
// Both read the real clocks, unless a fixed time source is installed (reproducible runs): then the
// microsecond clock is the source's value and the local date and time are 1 January 2000 00:00:00
// plus that many microseconds.
#include "kiv/core/Types.h"

struct LocalDateTime {
  KIV::uint8 m_uiDay = 0;
  KIV::uint32 m_uiMonth = 0;
  KIV::uint16 m_uiYear = 0;
  KIV::uint32 m_uiDayOfWeek = 0;  // 0 Sunday
  KIV::uint8 m_uiHour = 0;
  KIV::uint8 m_uiMinute = 0;
  KIV::uint8 m_uiSecond = 0;
  KIV::uint16 m_uiMilliseconds = 0;
};

// Strict orders of the fields, most significant first: hour, minute, second, milliseconds; a date
// by year, month and day, then its time of day (the day of the week plays no part).
bool TimeOfDayLess(const LocalDateTime& a, const LocalDateTime& b);
bool TimeOfDayGreater(const LocalDateTime& a, const LocalDateTime& b);
bool DateTimeLess(const LocalDateTime& a, const LocalDateTime& b);

// The performance counter in microseconds.
KIV::int64 GetTimeMicroseconds();
void GetLocalDateTime(LocalDateTime& out);

using FixedTimeSource = KIV::int64 (*)();
// Null goes back to the real clocks.
void SetFixedTimeSource(FixedTimeSource source);
