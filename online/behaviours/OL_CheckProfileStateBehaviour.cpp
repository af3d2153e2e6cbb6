/*
 * Turns the profile manager's HasUsableProfile() into one of two flow labels, once per entry. The
 * labels are passed on exactly as written here, "PRFOLE" included.
 */
#include "online/behaviours/OL_CheckProfileStateBehaviour.h"

#include "genericlib/MemoryHelpers.h"
#include "net/ZL_ProfileMng.h"

const ClassID OL_CheckProfileStateBehaviour::s_ClassID("OL_CheckProfileStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_CheckProfileStateBehaviour::Create() { return MemNew<OL_CheckProfileStateBehaviour>(); }

void OL_CheckProfileStateBehaviour::OnEnter() {
  const CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  SignalResult(profiles != nullptr && profiles->HasUsableProfile() ? "PROCEED_HAS_PROFILE" : "PROCEED_NO_PRFOLE");
}
