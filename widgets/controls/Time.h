#pragma once
// Time: a race time shown through its "TXT_time" label as minutes, seconds and milliseconds; the
// text is rewritten only when a shown unit or the sign changes.
#include "widgets/controls/Label.h"

namespace Widgets {

class Time : public Widget {
 public:
  Time(const char* name, View* ownerView);

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // True when the shown text changed. Beyond 99:59.999 shows 99:59.999; a time that is not a number
  // shows 0:00.000.
  bool SetTime(float seconds);
  void SetTimeFormat(const char* key) { m_format = key != nullptr ? key : ""; }
  void SetTitleName(const char* name) { m_title.Rename(name); }
  Label& GetTitleLabel() { return m_title; }
  void SetTitleText(const TextLib::TextEntry& text);
  // The time label takes its clip first, then the title label.
  bool TakeChild(CZL_ZPlacedObj* object) override;

  Label& GetTimeLabel() { return m_time; }
  KIV::uint32 GetMinutes() const { return m_minutes; }
  KIV::uint32 GetSeconds() const { return m_seconds; }
  KIV::uint32 GetMilliseconds() const { return m_milliseconds; }
  KIV::uint8 GetSign() const { return m_sign; }

 private:
  void WriteText(KIV::uint32 mask);

  Label m_time;
  Label m_title;
  bool m_titleSet = false;
  KIV::TString<char> m_format{"TIME_FORMAT_2"};
  KIV::uint8 m_formatKind = 2;
  KIV::uint32 m_minutes = 999999, m_seconds = 999999, m_milliseconds = 999999;
  KIV::uint8 m_sign = 0;
};

const ClassID& TimeClassId();

}  // namespace Widgets
