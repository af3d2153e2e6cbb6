/*
 * Remembers the button name sent with one action and ignores other actions.
 */
#include "screens/online/OL_LIVE_GamercardCtrlBehaviour.h"

#include "kiv/meta/GVariant.h"

const ClassID& OL_LIVE_GamercardCtrlBehaviour::StaticClassId() {
  static const Screens::PageClassId id("OL_LIVE_GamercardCtrlBehaviour");
  return id;
}

OL_LIVE_GamercardCtrlBehaviour::~OL_LIVE_GamercardCtrlBehaviour() = default;

void OL_LIVE_GamercardCtrlBehaviour::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  if (name == "GAMERCARD_SET_BTN_NAME") {
    // An argument that is not a string clears the name and does not bring back kDefaultButton.
    m_ButtonName = argument.GetType() == KIV::kVariantString ? argument.GetString().c_str() : "";
  }
}
