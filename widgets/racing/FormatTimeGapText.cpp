#include "widgets/racing/FormatTimeGapText.h"

#include <cmath>

#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"

void FormatTimeGapText(TextLib::TextEntry& entry, float seconds, KIV::uint32 decimals, bool alwaysShowMinutes) {
  // A gap that is not a number shows as the longest gap there is, not as a zero that looks exact.
  if (std::isnan(seconds)) seconds = 6000.0f;
  KIV::uint32 minutes = 0;
  KIV::uint32 wholeSeconds = 0;
  KIV::uint32 thousandths = 0;
  SplitSecondsToMinSecMs(seconds, &minutes, &wholeSeconds, &thousandths);
  const bool negative = seconds < 0.0f;

  const char* keyName = minutes != 0 || alwaysShowMinutes ? "TIME_GAP_FORMAT_1" : "TIME_GAP_FORMAT_2";
  const CObjectId key(keyName);
  if (key != entry.GetKey()) entry.SetKeyName(keyName, 0);

  TextLib::TextEntry::ParamText text;
  if (alwaysShowMinutes) {
    text.Format(u"%0*u", 2, minutes);
  } else {
    text.Format(u"%u", minutes);
  }
  entry.SetParamText(u"mm", text);

  if (!alwaysShowMinutes && minutes == 0) {
    text.Format(u"%u", wholeSeconds);
  } else {
    text.Format(u"%0*u", 2, wholeSeconds);
  }
  entry.SetParamText(u"ss", text);

  // The leading `decimals` of the three digits, right-aligned in a field of that width; the field
  // is cut to what the parameter text holds.
  TextLib::TextEntry::ParamText digits;
  digits.Format(u"%0*u", 3, thousandths);
  const int width = decimals < static_cast<KIV::uint32>(TextLib::TextEntry::ParamText::kMaxLength)
                        ? static_cast<int>(decimals)
                        : TextLib::TextEntry::ParamText::kMaxLength;
  const int kept = width < digits.Length() ? width : digits.Length();
  char16_t field[TextLib::TextEntry::ParamText::kMaxLength + 1];
  int at = 0;
  for (; at < width - kept; ++at) field[at] = u' ';
  for (int i = 0; i < kept; ++i) field[at++] = digits.c_str()[i];
  field[at] = u'\0';
  text = field;
  entry.SetParamText(u"ms", text);

  entry.SetParamText(u"sign", negative ? u"-" : u"+");
}
