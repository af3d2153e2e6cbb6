/*
 * Pairs two owned labels, TXT_speed and TXT_unit, under one widget, registers both as
 * sub-interfaces and shares out the offered placed objects, one object to one label.
 */
#include "widgets/racing/CompositeSpeed.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"

namespace Widgets {
namespace Racing {

const ClassID& CompositeSpeedClassId() {
  static const ClassID s_id("CompositeSpeed", &WidgetClassId());
  return s_id;
}
const ClassID& CompositeSpeed::StaticClassId() { return CompositeSpeedClassId(); }

CompositeSpeed::CompositeSpeed(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_speed(std::make_unique<Label>("TXT_speed", ownerView)),
      m_unit(std::make_unique<Label>("TXT_unit", ownerView)) {
  m_speed->SetGlyphMode(1, "0123456789 ");
  AddSubInterface(m_speed.get());
  AddSubInterface(m_unit.get());
}

CompositeSpeed::~CompositeSpeed() {
  // Both are taken out while the labels still exist: the members are destroyed after this body and
  // before the Widget base.
  RemoveSubInterface(m_unit.get());
  RemoveSubInterface(m_speed.get());
}

bool CompositeSpeed::OfferChild(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  // The unit label has first refusal; a label that already has an object is skipped.
  if (m_unit->GetPlacedObject() == nullptr && m_unit->LinkPlacedObj(object)) return true;
  if (m_speed->GetPlacedObject() == nullptr && m_speed->LinkPlacedObj(object)) return true;
  return false;
}

namespace {
[[maybe_unused]] const bool g_compositeSpeedIdBuilt = (CompositeSpeedClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets
