/*
 * Wraps a single text label that binds to the first offered clip it accepts; further clips are
 * refused.
 */
#include "widgets/racing/LastLap.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"

namespace Widgets {
namespace Racing {

const ClassID& LastLapClassId() {
  static const ClassID s_id("LastLap", &WidgetClassId());
  return s_id;
}
const ClassID& LastLap::StaticClassId() { return LastLapClassId(); }

LastLap::LastLap(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_label(std::make_unique<Label>("TXT_last_laps", ownerView)) {
  m_label->SetGlyphMode(0, "");
  m_label->SetTextKey("LAPS_LEFT", 0);
  AddSubInterface(m_label.get());
}

LastLap::~LastLap() {
  // Unregisters while the label is alive: m_label dies before the Widget base that was given its
  // raw pointer.
  RemoveSubInterface(m_label.get());
}

bool LastLap::OfferChild(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  if (m_label->GetPlacedObject() == nullptr && m_label->LinkPlacedObj(object)) return true;
  return false;
}

namespace {
// Runs at static initialisation, so the class identity is built even if no LastLap is ever made.
[[maybe_unused]] const bool g_lastLapIdBuilt = (LastLapClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets
