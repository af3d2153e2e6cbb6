#pragma once
// ProgressBar: a value between a minimum and a maximum shown by a slider image clipped to the value's
// share (mode 0) or by one highlighted segment clip among 13 (mode 1).
#include "widgets/controls/Image.h"

namespace Widgets {

class ProgressBar : public Widget {
 public:
  static constexpr int kSegments = 13;
  static constexpr KIV::uint32 kNoValue = 999999;

  ProgressBar(const char* name, View* ownerView);

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The value is brought into the new range.
  void SetRange(KIV::uint32 minimum, KIV::uint32 maximum);
  void SetRangeVector(const KIV::GVector2& range);
  void SetValue(KIV::uint32 value);
  KIV::uint32 GetValue() const { return m_value; }
  void SetMode(int mode);
  int GetMode() const { return m_mode; }
  void SetVertical(bool on);
  void SetSliderName(const char* name) { m_pSlider->Rename(name); }
  ClippedImage* GetSlider() const { return m_pSlider; }
  // "MOV_bar_<n>" (1 .. 13) and "MOV_barra_<nn>".
  Widget* GetSegment(int number) const;
  Widget* GetFrameSegment(int number) const;

  // "Value" (integer) and "Range" (2D vector: minimum, maximum) from the data context.
  void RegisterBindableProperties() override;

 private:
  bool OnValueData(DataView::IModel* model);
  bool OnRangeData(DataView::IModel* model);
  void Refresh();
  void RefreshSlider();
  void RefreshSegments();

  KIV::uint32 m_min = 0, m_max = 1, m_value = kNoValue;
  int m_mode = 0;
  bool m_vertical = false;
  ClippedImage* m_pSlider = nullptr;   // a child
  Widget* m_segments[kSegments] = {};  // "MOV_bar_", children
  Widget* m_frames[kSegments] = {};    // "MOV_barra_", children
};

const ClassID& ProgressBarClassId();

}  // namespace Widgets
