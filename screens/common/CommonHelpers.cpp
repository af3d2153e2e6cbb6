/*
 * Gives the microsecond clock and the local calendar time, and orders calendar times by comparing
 * tuples of their fields. Both clocks share one atomic function pointer: while it is set they
 * derive their values from it, otherwise from the system.
 */
#include "screens/common/CommonHelpers.h"

#include <atomic>
#include <ctime>
#include <tuple>

#include <sys/time.h>

#include "os/PerformanceCounter.h"

namespace {

std::atomic<FixedTimeSource> g_fixedSource{nullptr};

// std::tm counts months from 0 and years from 1900, so tm_mon 0 with tm_year 100 becomes month 1
// of 2000.
void FromTm(const std::tm& tm, int milliseconds, LocalDateTime& out) {
  out.m_uiDay = static_cast<KIV::uint8>(tm.tm_mday);
  out.m_uiMonth = static_cast<KIV::uint32>(tm.tm_mon + 1);
  out.m_uiYear = static_cast<KIV::uint16>(tm.tm_year + 1900);
  out.m_uiDayOfWeek = static_cast<KIV::uint32>(tm.tm_wday);
  out.m_uiHour = static_cast<KIV::uint8>(tm.tm_hour);
  out.m_uiMinute = static_cast<KIV::uint8>(tm.tm_min);
  out.m_uiSecond = static_cast<KIV::uint8>(tm.tm_sec);
  out.m_uiMilliseconds = static_cast<KIV::uint16>(milliseconds);
}

}  // namespace

namespace {

auto TimeOfDayKey(const LocalDateTime& t) {
  return std::make_tuple(t.m_uiHour, t.m_uiMinute, t.m_uiSecond, t.m_uiMilliseconds);
}

}  // namespace

bool TimeOfDayLess(const LocalDateTime& a, const LocalDateTime& b) { return TimeOfDayKey(a) < TimeOfDayKey(b); }

bool TimeOfDayGreater(const LocalDateTime& a, const LocalDateTime& b) { return TimeOfDayKey(b) < TimeOfDayKey(a); }

bool DateTimeLess(const LocalDateTime& a, const LocalDateTime& b) {
  const auto dayA = std::make_tuple(a.m_uiYear, a.m_uiMonth, a.m_uiDay);
  const auto dayB = std::make_tuple(b.m_uiYear, b.m_uiMonth, b.m_uiDay);
  // The time of day decides only between equal dates: 23:00 on 1 May sorts before 01:00 on 2 May.
  if (dayA != dayB) return dayA < dayB;
  return TimeOfDayLess(a, b);
}

KIV::int64 GetTimeMicroseconds() {
  // The pointer is loaded once, and that copy is both tested and called, so a concurrent
  // SetFixedTimeSource cannot make it null in between.
  if (FixedTimeSource source = g_fixedSource.load()) return source();
  return os::GetPerformanceTimeMicroseconds();
}

void GetLocalDateTime(LocalDateTime& out) {
  std::tm tm{};
  if (FixedTimeSource source = g_fixedSource.load()) {
    const KIV::int64 micros = source() > 0 ? source() : 0;
    // 946684800: 1 January 2000 00:00:00 as seconds of the epoch; the calendar is read as UTC so that
    // the fixed clock does not depend on the machine's time zone.
    const std::time_t seconds = static_cast<std::time_t>(946684800 + micros / 1000000);
    gmtime_r(&seconds, &tm);
    // A source value of 1500000 gives second 946684801 and 500 milliseconds.
    FromTm(tm, static_cast<int>((micros / 1000) % 1000), out);
    return;
  }
  timeval now{};
  gettimeofday(&now, nullptr);
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &tm);
  FromTm(tm, static_cast<int>(now.tv_usec / 1000), out);
}

void SetFixedTimeSource(FixedTimeSource source) { g_fixedSource.store(source); }
