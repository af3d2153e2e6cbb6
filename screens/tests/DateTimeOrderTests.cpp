// The orders of dates and times of day: each field decides only when the more significant ones are
// equal, milliseconds included, and the day of the week never does.
#include <gtest/gtest.h>

#include "screens/common/CommonHelpers.h"

namespace date_time_order_tests {

// Takes plain ints so that the case table stays readable, and narrows each one to the type of its
// field: 16 bits for the year and the milliseconds, 8 for the day and the clock fields, 32 for the
// month and the weekday. Nothing checks the range, so a value has to fit its field.
LocalDateTime At(int year, int month, int day, int hour, int minute, int second, int millis, int weekday = 0) {
  LocalDateTime t;
  t.m_uiYear = static_cast<KIV::uint16>(year);
  t.m_uiMonth = static_cast<KIV::uint32>(month);
  t.m_uiDay = static_cast<KIV::uint8>(day);
  t.m_uiHour = static_cast<KIV::uint8>(hour);
  t.m_uiMinute = static_cast<KIV::uint8>(minute);
  t.m_uiSecond = static_cast<KIV::uint8>(second);
  t.m_uiMilliseconds = static_cast<KIV::uint16>(millis);
  t.m_uiDayOfWeek = static_cast<KIV::uint32>(weekday);
  return t;
}

TEST(DateTimeOrder, EachFieldDecidesOnlyWhenTheMoreSignificantOnesAreEqual) {
  // The time-of-day results can disagree with the full order, so each case states them separately:
  // 23:59:59.999 on 2 May is the greater time of day against midnight on 3 May, yet the lesser
  // date.
  struct Case {
    const char* what;
    LocalDateTime a;
    LocalDateTime b;
    bool timeLess;
    bool timeGreater;
    bool dateLess;
  };
  // The orders are strict, so equal values expect false from all three functions. In the other
  // rows the less significant fields often point the opposite way, such as 31.000 against 30.999
  // seconds, so comparing them first would fail.
  const Case cases[] = {
      {"equal", At(2026, 5, 3, 10, 20, 30, 400), At(2026, 5, 3, 10, 20, 30, 400), false, false, false},
      {"milliseconds", At(2026, 5, 3, 10, 20, 30, 399), At(2026, 5, 3, 10, 20, 30, 400), true, false, true},
      {"second over milliseconds", At(2026, 5, 3, 10, 20, 31, 0), At(2026, 5, 3, 10, 20, 30, 999), false, true, false},
      {"minute over second", At(2026, 5, 3, 10, 19, 59, 999), At(2026, 5, 3, 10, 20, 0, 0), true, false, true},
      {"hour over minute", At(2026, 5, 3, 11, 0, 0, 0), At(2026, 5, 3, 10, 59, 59, 999), false, true, false},
      {"day over time", At(2026, 5, 2, 23, 59, 59, 999), At(2026, 5, 3, 0, 0, 0, 0), false, true, true},
      {"month over day", At(2026, 4, 30, 0, 0, 0, 0), At(2026, 5, 1, 0, 0, 0, 0), false, false, true},
      {"year over month", At(2027, 1, 1, 0, 0, 0, 0), At(2026, 12, 31, 0, 0, 0, 0), false, false, false},
      {"day of week ignored", At(2026, 5, 3, 10, 0, 0, 0, 6), At(2026, 5, 3, 10, 0, 0, 0, 1), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TimeOfDayLess(c.a, c.b), c.timeLess);
    EXPECT_EQ(TimeOfDayGreater(c.a, c.b), c.timeGreater);
    EXPECT_EQ(DateTimeLess(c.a, c.b), c.dateLess);
  }
}

}  // namespace date_time_order_tests
