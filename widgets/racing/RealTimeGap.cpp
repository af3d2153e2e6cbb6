/*
 * Binds offered clips to two gap labels and passes what neither takes to the Widget base.
 */
#include "widgets/racing/RealTimeGap.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"

namespace Widgets {
namespace Racing {

const ClassID& RealTimeGapClassId() {
  static const ClassID s_id("RealTimeGap", &WidgetClassId());
  return s_id;
}
const ClassID& RealTimeGap::StaticClassId() { return RealTimeGapClassId(); }

RealTimeGap::RealTimeGap(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_before(std::make_unique<Label>("TXT_AI_time_before", ownerView)),
      m_after(std::make_unique<Label>("TXT_AI_time_after", ownerView)) {
  m_before->SetGlyphMode(0, "");
  m_after->SetGlyphMode(0, "");
  AddSubInterface(m_before.get());
  AddSubInterface(m_after.get());
}

RealTimeGap::~RealTimeGap() {
  // The base was given raw pointers, so both labels are withdrawn before the members free them.
  RemoveSubInterface(m_after.get());
  RemoveSubInterface(m_before.get());
}

bool RealTimeGap::OfferChild(CZL_ZPlacedObj* object) {
  // Null goes straight to the base, so neither label is asked to link it.
  if (object == nullptr) return Widget::OfferChild(object);
  // A label that already holds a clip is skipped; a second clip of the same name moves on instead
  // of rebinding it.
  if (m_after->GetPlacedObject() == nullptr && m_after->LinkPlacedObj(object)) return true;
  if (m_before->GetPlacedObject() == nullptr && m_before->LinkPlacedObj(object)) return true;
  return Widget::OfferChild(object);
}

namespace {
[[maybe_unused]] const bool g_realTimeGapIdBuilt = (RealTimeGapClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets
