/*
 * Builds a widget around one label named TXT_autodrive, which the widget owns, registers as a
 * sub-interface and links to the first offered placed object it accepts.
 */
#include "widgets/racing/Autodrive.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"

namespace Widgets {
namespace Racing {

const ClassID& AutodriveClassId() {
  static const ClassID s_id("Autodrive", &WidgetClassId());
  return s_id;
}
const ClassID& Autodrive::StaticClassId() { return AutodriveClassId(); }

Autodrive::Autodrive(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_label(std::make_unique<Label>("TXT_autodrive", ownerView)) {
  m_label->SetGlyphMode(0, "");
  AddSubInterface(m_label.get());
}

Autodrive::~Autodrive() {
  // Unregistered here because m_label is destroyed before the Widget base, which was given only
  // the raw pointer.
  RemoveSubInterface(m_label.get());
}

bool Autodrive::OfferChild(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  if (m_label->GetPlacedObject() == nullptr && m_label->LinkPlacedObj(object)) return true;
  return false;
}

namespace {
[[maybe_unused]] const bool g_autodriveIdBuilt = (AutodriveClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets
