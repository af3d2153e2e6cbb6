/*
 * Offers an incoming clip to two labels in turn; a clip fills at most one, and a label that is
 * already bound is passed over.
 */
#include "widgets/racing/Position.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"

namespace Widgets {
namespace Racing {

const ClassID& PositionClassId() {
  static const ClassID s_id("Position", &WidgetClassId());
  return s_id;
}
const ClassID& Position::StaticClassId() { return PositionClassId(); }

Position::Position(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_yourPosition(std::make_unique<Label>("TXT_your_position", ownerView)),
      m_of(std::make_unique<Label>("TXT_position_of", ownerView)) {
  AddSubInterface(m_yourPosition.get());
  AddSubInterface(m_of.get());
}

Position::~Position() {
  // Both labels are unregistered, in reverse order of adding, before the unique_ptr members free
  // them.
  RemoveSubInterface(m_of.get());
  RemoveSubInterface(m_yourPosition.get());
}

bool Position::OfferChild(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  if (m_yourPosition->GetPlacedObject() == nullptr && m_yourPosition->LinkPlacedObj(object)) {
    // Done only after a successful link, so a clip that neither label accepts keeps the text mode
    // it had.
    object->SetTextMode(1, u"-./0123456789:");
    return true;
  }
  if (m_of->GetPlacedObject() == nullptr && m_of->LinkPlacedObj(object)) {
    object->SetTextMode(1, u"-./0123456789:");
    return true;
  }
  return false;
}

namespace {
[[maybe_unused]] const bool g_positionIdBuilt = (PositionClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets
