/*
 * Sets up a dial's needle from the positions of three marker clips. OfferChild hands each arriving
 * clip to the first part that accepts it, and a marker's position goes straight to the needle as
 * its centre or one of its end angles. The clips may arrive in any order, since the ends are
 * measured again when the pivot comes.
 */
#include "widgets/controls/PivotBar.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/racing/Pivot.h"

namespace Widgets {

const ClassID& PivotBarClassId() {
  static const ClassID s_id("PivotBar", &WidgetClassId());
  return s_id;
}
const ClassID& PivotBar::StaticClassId() { return PivotBarClassId(); }

namespace {
// The marker's place in the dial clip.
KIV::GVector2 PositionOf(const CZL_ZPlacedObj* object) {
  // The translation is in the matrix's fourth row, with x and y in its first two cells.
  const KIV::GMatrix& local = object->GetLocalMatrix();
  return KIV::GVector2{local.m[3][0], local.m[3][1]};
}
}  // namespace

PivotBar::PivotBar(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_pivot(std::make_unique<Widget>("IMG_pivot", ownerView)),
      m_max(std::make_unique<Widget>("IMG_point_max", ownerView)),
      m_min(std::make_unique<Widget>("IMG_point_min", ownerView)),
      m_needle(std::make_unique<Racing::Pivot>(ownerView)) {
  m_needle->Rename("IMG_lancetta");
  for (Widget* part : {m_pivot.get(), m_max.get(), m_min.get(), static_cast<Widget*>(m_needle.get())}) {
    AddSubInterface(part);
  }
}

PivotBar::~PivotBar() {
  // Unregisters the parts in reverse order of adding, before their owning members are destroyed.
  for (Widget* part : {static_cast<Widget*>(m_needle.get()), m_min.get(), m_max.get(), m_pivot.get()}) {
    RemoveSubInterface(part);
  }
}

bool PivotBar::OfferChild(CZL_ZPlacedObj* object) {
  // A null object goes straight to the base, because PositionOf reads through the pointer.
  if (object == nullptr) return Widget::OfferChild(object);
  if (m_pivot->GetPlacedObject() == nullptr && m_pivot->LinkPlacedObj(object)) {
    // The centre has to be set before the two angles, which are taken from it.
    m_needle->SetCentre(PositionOf(object));
    // Ends placed before the pivot are measured again from it.
    if (CZL_ZPlacedObj* max = m_max->GetPlacedObject()) m_needle->SetMaxAngleFrom(PositionOf(max));
    if (CZL_ZPlacedObj* min = m_min->GetPlacedObject()) m_needle->SetMinAngleFrom(PositionOf(min));
    return true;
  }
  if (m_max->GetPlacedObject() == nullptr && m_max->LinkPlacedObj(object)) {
    m_needle->SetMaxAngleFrom(PositionOf(object));
    return true;
  }
  if (m_min->GetPlacedObject() == nullptr && m_min->LinkPlacedObj(object)) {
    m_needle->SetMinAngleFrom(PositionOf(object));
    return true;
  }
  // The needle's own clip gives no measurement, so linking it is enough.
  if (m_needle->GetPlacedObject() == nullptr && m_needle->LinkPlacedObj(object)) return true;
  return Widget::OfferChild(object);
}

namespace {
[[maybe_unused]] const bool g_pivotBarIdBuilt = (PivotBarClassId(), true);
}

}  // namespace Widgets
