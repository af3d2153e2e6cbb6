/*
 * Moves the parts of a gauge by sliding their clips over a measured length. OfferChild gives an
 * offered clip to the first unlinked part that accepts it, then places that part. SetPercentage
 * stores the value and moves the bar and the top again. Both rest on Measure, which needs the size
 * clip: while the length is 0 nothing is moved and the stored percentage waits.
 */
#include "widgets/controls/FillBar.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

const ClassID& FillBarClassId() {
  static const ClassID s_id("FillBar", &WidgetClassId());
  return s_id;
}
const ClassID& FillBar::StaticClassId() { return FillBarClassId(); }

FillBar::FillBar(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_bar(std::make_unique<Widget>("IMG_bar_stamina", ownerView)),
      m_background(std::make_unique<Widget>("IMG_bar_stamina2", ownerView)),
      m_top(std::make_unique<Widget>("MOV_fluid", ownerView)),
      m_size(std::make_unique<Widget>("IMG_size_stamina", ownerView)) {
  for (Widget* part : {m_bar.get(), m_background.get(), m_top.get(), m_size.get()}) AddSubInterface(part);
}

FillBar::~FillBar() {
  // The parts leave the widget while they are still alive; the owning pointers free them only
  // after this body ends.
  for (Widget* part : {m_size.get(), m_top.get(), m_background.get(), m_bar.get()}) RemoveSubInterface(part);
}

float FillBar::Clamped() const {
  // A percentage that is no number shows empty.
  if (!(m_percentage > 0.0f)) return 0.0f;
  return m_percentage < 1.0f ? m_percentage : 1.0f;
}

void FillBar::SetPercentage(float percentage) {
  m_percentage = percentage;
  // A length of 0 also stands for a failed measurement, so each call tries again until a usable
  // length is found.
  if (m_length == 0.0f) Measure();
  Fill();
}

void FillBar::Measure() {
  CZL_ZPlacedObj* size = m_size->GetPlacedObject();
  if (size == nullptr) return;
  ZRect bounds;
  m_size->GetBounds(&bounds);
  // A size clip with an empty box falls back to the bounds of the gauge's own first child.
  if (bounds.x1 - bounds.x0 == 0.0f && bounds.y1 - bounds.y0 == 0.0f) {
    CZL_ZPlacedObj* own = GetPlacedObject();
    if (CZL_ZPlacedObj* first = own != nullptr ? own->GetFirstChild() : nullptr) first->GetBounds(&bounds);
  }
  const float length = m_vertical ? bounds.y1 - bounds.y0 : bounds.x1 - bounds.x0;
  // A length that is no number slides nothing.
  m_length = length > 0.0f && length < 1e30f ? length : 0.0f;
}

void FillBar::Fill() {
  if (m_length <= 0.0f) return;
  const float p = Clamped();
  // At length 200 and 0.25 the bar sits at x = -150, or at y = 150 when vertical; at 1 both
  // offsets are 0.
  const KIV::GVector2 offset = m_vertical ? KIV::GVector2{0.0f, m_length - m_length * p}
                                          : KIV::GVector2{m_length * p - m_length, 0.0f};
  m_bar->SetPosition(offset);
  m_top->SetPosition(offset);
}

void FillBar::PlaceBackground() {
  if (m_length <= 0.0f) return;
  const float p = Clamped();
  m_background->SetPosition(m_vertical ? KIV::GVector2{0.0f, m_length - m_length * p}
                                       : KIV::GVector2{m_length - m_length * p, 0.0f});
}

bool FillBar::OfferChild(CZL_ZPlacedObj* object) {
  // A linked part refuses further offers, so a second clip of the same name goes on to the later
  // parts and the base class.
  if (m_size->GetPlacedObject() == nullptr && m_size->LinkPlacedObj(object)) {
    Measure();
    Fill();
    return true;
  }
  if (m_bar->GetPlacedObject() == nullptr && m_bar->LinkPlacedObj(object)) {
    Fill();
    return true;
  }
  if (m_top->GetPlacedObject() == nullptr && m_top->LinkPlacedObj(object)) {
    Fill();
    return true;
  }
  if (m_background->GetPlacedObject() == nullptr && m_background->LinkPlacedObj(object)) {
    PlaceBackground();
    return true;
  }
  return Widget::OfferChild(object);
}

DataView::IModelBinder* FillBar::CreateProperty(const CObjectId& id) {
  static const CObjectId s_percentage("Percentage");
  if (id == s_percentage) {
    auto* property = new DataView::UIInterfaceProperty<float, float>("Percentage");
    property->BindSetter(this, &FillBar::SetPercentage);
    return property;
  }
  return Widget::CreateProperty(id);
}

namespace {
[[maybe_unused]] const bool g_fillBarIdBuilt = (FillBarClassId(), true);
}

}  // namespace Widgets
