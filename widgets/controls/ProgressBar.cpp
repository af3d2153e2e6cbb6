/*
 * Shows a number by driving child widgets that the constructor creates: one clipped slider image,
 * thirteen segments and thirteen frames. Numbers come from direct calls or from the bound model
 * values, whose handlers pass them to the same setters. A changed value then goes through Refresh,
 * which picks the slider or the segments by mode. A child that the parent refused stays null, so
 * the drawing code tests for null before it uses one.
 */
#include "widgets/controls/ProgressBar.h"

#include <cstdio>

#include "widgets/dataview/PropertyFunctors.h"

namespace Widgets {

const ClassID& ProgressBarClassId() {
  static const ClassID s_id("ProgressBar", &WidgetClassId());
  return s_id;
}
const ClassID& ProgressBar::StaticClassId() { return ProgressBarClassId(); }

namespace {
// Hands the child to the parent. When AddChild refuses it, the child is deleted here and the
// member that takes the result holds null.
template <class T>
T* Adopt(Widget* parent, T* child) {
  if (parent->AddChild(child)) return child;
  delete child;
  return nullptr;
}
}  // namespace

ProgressBar::ProgressBar(const char* name, View* ownerView) : Widget(name, ownerView) {
  m_pSlider = Adopt(this, new ClippedImage("IMG_slider", ownerView));
  for (int i = 0; i < kSegments; ++i) {
    char text[32];
    // For i = 0 the names are "MOV_barra_01" and "MOV_bar_1": the frame number is padded to two
    // digits, the segment number is not.
    std::snprintf(text, sizeof(text), "%s%0*u", "MOV_barra_", 2, static_cast<unsigned>(i + 1));
    m_frames[i] = Adopt(this, new Widget(text, ownerView));
    std::snprintf(text, sizeof(text), "%s%0*u", "MOV_bar_", 1, static_cast<unsigned>(i + 1));
    m_segments[i] = Adopt(this, new Widget(text, ownerView));
  }
}

Widget* ProgressBar::GetSegment(int number) const {
  return number >= 1 && number <= kSegments ? m_segments[number - 1] : nullptr;
}
Widget* ProgressBar::GetFrameSegment(int number) const {
  return number >= 1 && number <= kSegments ? m_frames[number - 1] : nullptr;
}

void ProgressBar::SetRange(KIV::uint32 minimum, KIV::uint32 maximum) {
  m_min = minimum;
  m_max = maximum;
  if (m_value < m_min) m_value = m_min;
  if (m_value > m_max) m_value = m_max;
  if (m_mode != 1) return;
  RefreshSegments();
  for (int i = 1; i <= kSegments; ++i) {
    if (Widget* frame = GetFrameSegment(i)) frame->SetVisible(static_cast<KIV::uint32>(i) == m_max);
  }
}

void ProgressBar::SetRangeVector(const KIV::GVector2& range) {
  // Fractions are cut, so 2.9 gives 2. Negative numbers, NaN and values from 4.0e9 up give 0,
  // which keeps the cast within what 32 bits can hold.
  const auto toUnsigned = [](float v) { return v > 0.0f && v < 4.0e9f ? static_cast<KIV::uint32>(v) : 0u; };
  SetRange(toUnsigned(range.x), toUnsigned(range.y));
}

void ProgressBar::SetValue(KIV::uint32 value) {
  if (value == m_value) return;
  m_value = value;
  Refresh();
}

void ProgressBar::SetMode(int mode) {
  m_mode = mode;
  Refresh();
}

void ProgressBar::SetVertical(bool on) {
  m_vertical = on;
  if (m_pSlider != nullptr) m_pSlider->SetStretchDirection(on ? "Y" : "X");
}

void ProgressBar::Refresh() {
  if (m_mode == 0) RefreshSlider();
  if (m_mode == 1) RefreshSegments();
}

void ProgressBar::RefreshSlider() {
  if (m_pSlider == nullptr || m_value == kNoValue) return;
  // A zero maximum shows an empty slider rather than dividing by zero.
  const float x = m_max != 0 ? static_cast<float>(m_value) / static_cast<float>(m_max) : 0.0f;
  // Value 3 with maximum 4 gives 0.75, passed as (0.75, 1) when horizontal and as (1, 0.75) when
  // vertical.
  m_pSlider->SetPercentage(m_vertical ? KIV::GVector2{1.0f, x} : KIV::GVector2{x, 1.0f});
}

void ProgressBar::RefreshSegments() {
  for (int i = 1; i <= kSegments; ++i) {
    // Segment numbers start at 1, so value 0 hides all thirteen, as does a value above 13.
    if (Widget* segment = GetSegment(i)) segment->SetVisible(static_cast<KIV::uint32>(i) == m_value);
  }
}

void ProgressBar::RegisterBindableProperties() {
  Widget::RegisterBindableProperties();
  using Functor = DataView::DataRequesterFunctor<ProgressBar>;
  auto* value = new Functor(this, &ProgressBar::OnValueData);
  // A functor that AddDataRequester refuses has no other owner, so it is deleted here.
  if (!AddDataRequester("Value", value)) delete value;
  auto* range = new Functor(this, &ProgressBar::OnRangeData);
  if (!AddDataRequester("Range", range)) delete range;
}

bool ProgressBar::OnValueData(DataView::IModel* model) {
  const int* value = nullptr;
  // A negative count shows as none.
  if (model != nullptr && DataView::PeekAs<int>(model, &value)) SetValue(*value > 0 ? static_cast<KIV::uint32>(*value) : 0u);
  return false;
}

bool ProgressBar::OnRangeData(DataView::IModel* model) {
  const KIV::GVector2* range = nullptr;
  if (model != nullptr && DataView::PeekAs<KIV::GVector2>(model, &range)) SetRangeVector(*range);
  return false;
}

namespace {
[[maybe_unused]] const bool g_progressBarIdsBuilt = (ProgressBarClassId(), true);
}

}  // namespace Widgets
