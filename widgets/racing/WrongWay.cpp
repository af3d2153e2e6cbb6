/*
 * Holds one image that binds to the first offered clip it accepts and refuses clips from then on.
 */
#include "widgets/racing/WrongWay.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"

namespace Widgets {
namespace Racing {

const ClassID& WrongWayClassId() {
  static const ClassID s_id("WrongWay", &WidgetClassId());
  return s_id;
}
const ClassID& WrongWay::StaticClassId() { return WrongWayClassId(); }

WrongWay::WrongWay(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_image(std::make_unique<Image>("IMG_Wrongway", ownerView)) {
  AddSubInterface(m_image.get());
}

WrongWay::~WrongWay() {
  // Withdraws the raw pointer given to the base before m_image frees the image.
  RemoveSubInterface(m_image.get());
}

bool WrongWay::OfferChild(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  // The bound check comes first, so a later clip cannot replace the one already linked.
  if (m_image->GetPlacedObject() == nullptr && m_image->LinkPlacedObj(object)) return true;
  return false;
}

namespace {
[[maybe_unused]] const bool g_wrongWayIdBuilt = (WrongWayClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets
