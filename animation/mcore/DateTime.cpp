/*
 * Writes and reads the kit's date text; FromString resets the fields first, so parts missing from
 * the text stay 0.
 */
#include "animation/mcore/DateTime.h"

namespace MCore {

String DateTime::ToString() const {
  String s;
  // Minutes and seconds are padded to two digits, the other fields are not: "3.4.2021 9:05:07".
  s.Format("%d.%d.%d %d:%.2d:%.2d", day, month, year, hours, minutes, seconds);
  return s;
}

void DateTime::FromString(const char* text) {
  *this = DateTime();
  Array<String> parts;
  SplitString(text, ' ', parts);
  if (parts.IsEmpty()) {
    return;
  }
  Array<String> f;
  SplitString(parts[0].AsChar(), '.', f);
  if (f.GetLength() > 0) day = TextToInt(f[0].AsChar());
  if (f.GetLength() > 1) month = TextToInt(f[1].AsChar());
  if (f.GetLength() > 2) year = TextToInt(f[2].AsChar());
  if (parts.GetLength() < 2) {
    return;
  }
  SplitString(parts[1].AsChar(), ':', f);
  if (f.GetLength() > 0) {
    hours = TextToInt(f[0].AsChar());
    if (hours > 23) {
      day += hours / 24;
      hours -= 24;
    }
  }
  if (f.GetLength() > 1) {
    minutes = TextToInt(f[1].AsChar());
    if (minutes >= 60) {
      hours += minutes / 60;
      minutes -= 60;
      // Checked again because the minutes can push the hours over: "23:75" makes 24 hours, which
      // become one more day, 0 hours and 15 minutes.
      if (hours > 23) {
        day += hours / 24;
        hours -= 24;
      }
    }
  }
  if (f.GetLength() > 2) {
    seconds = TextToInt(f[2].AsChar());
    if (seconds >= 60) {
      minutes += seconds / 60;
      seconds -= 60;
    }
  }
}

}  // namespace MCore
