/*
 * Signals one fixed result on entry, then sets a flag that nothing here clears, so HasEntered()
 * stays true from the first entry on.
 */
#include "online/behaviours/InviteChooserBh.h"

#include "genericlib/MemoryHelpers.h"

const ClassID InviteChooserBh::s_ClassID("InviteChooserBh", &StateBehaviour::s_ClassID);

StateBehaviour* InviteChooserBh::Create() { return MemNew<InviteChooserBh>(); }

void InviteChooserBh::OnEnter() {
  SignalResult("PROCEED");
  m_bEntered = true;
}
