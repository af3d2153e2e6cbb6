/*
 * Splits a time in seconds into minutes, seconds and milliseconds and writes them to a label when
 * one of them or the sign has changed. SetTime stores the parts before it calls WriteText, which
 * does nothing while the label has no placed object. TakeChild makes up for that by writing the
 * stored time once the label is linked.
 */
#include "widgets/controls/Time.h"

#include <cmath>

namespace Widgets {

const ClassID& TimeClassId() {
  static const ClassID s_id("Time", &WidgetClassId());
  return s_id;
}
const ClassID& Time::StaticClassId() { return TimeClassId(); }

Time::Time(const char* name, View* ownerView) : Widget(name, ownerView), m_time("TXT_time", ownerView), m_title("", ownerView) {
  m_time.SetGlyphMode(1, "+-./0123456789:'");
}

void Time::SetTitleText(const TextLib::TextEntry& text) {
  m_titleSet = true;
  m_title.SetTextEntry(text);
}

bool Time::SetTime(float seconds) {
  const bool negative = seconds < 0.0f;
  double magnitude = std::isfinite(seconds) ? std::fabs(static_cast<double>(seconds)) : 0.0;
  // 6000 seconds are 100 minutes, which the check below turns into 99:59.999. The cap also keeps
  // the cast to an integer in range.
  if (magnitude > 6000.0) magnitude = 6000.0;
  // Half a millisecond is added because the casts below cut: 0.7f lies just under 0.7 and would
  // give 699 ms, but now gives 700. A time of 75.5 gives 1, 15 and 500.
  magnitude += 0.0005;
  const KIV::uint32 whole = static_cast<KIV::uint32>(magnitude);
  KIV::uint32 minutes = whole / 60;
  KIV::uint32 secs = whole % 60;
  KIV::uint32 ms = static_cast<KIV::uint32>((magnitude - whole) * 1000.0);
  if (ms > 999) ms = 999;
  if (minutes >= 100) {
    minutes = 99;
    secs = 59;
    ms = 999;
  }
  const KIV::uint8 sign = negative && std::isfinite(seconds) ? 2 : 1;
  KIV::uint32 mask = 0;
  if (minutes != m_minutes) mask |= 1;
  if (secs != m_seconds) mask |= 2;
  if (ms != m_milliseconds) mask |= 3;
  if (sign != m_sign) mask |= 4;
  if (mask == 0) return false;
  m_minutes = minutes;
  m_seconds = secs;
  m_milliseconds = ms;
  m_sign = sign;
  WriteText(mask);
  return true;
}

void Time::WriteText(KIV::uint32 mask) {
  // m_minutes holds 999999 until the first SetTime, so a label linked before that is left
  // unwritten.
  if (m_time.GetPlacedObject() == nullptr || m_minutes == 999999) return;
  TextLib::TextEntry::SetTime(m_time.GetText(), m_minutes, m_seconds, m_milliseconds, m_formatKind, m_sign == 2, mask,
                              m_format.c_str(), 0);
  m_time.Refresh();
}

bool Time::TakeChild(CZL_ZPlacedObj* object) {
  if (m_time.GetPlacedObject() == nullptr && m_time.LinkPlacedObj(object)) {
    WriteText(7);
    return true;
  }
  if (m_titleSet && m_title.GetPlacedObject() == nullptr && m_title.LinkPlacedObj(object)) return true;
  return Widget::TakeChild(object);
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_timeIdsBuilt = (TimeClassId(), true);
}  // namespace

}  // namespace Widgets
