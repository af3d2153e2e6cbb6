/*
 * Turns profile manager events into an exit request for one macro controller. An event that gets
 * past the block only sets a pending flag; ProcessPending acts on the flags once the module is
 * unpaused and has a target, which is why SetTarget and Resume call it too. A sign-out is passed
 * on to the target, while other changes are just cleared.
 */
#include "modules/profile/ProfileChangeModule.h"

#include "flow/macro/MacroController.h"
#include "kiv/core/LogContext.h"

const ClassID ProfileChangeModule::s_ClassID("ProfileChangeModule", &IProfileChangeModule::s_ClassID);

namespace ProfileAccess {
namespace {
IProfileManagerAccess* g_pManager = nullptr;
}
IProfileManagerAccess* GetProfileManagerAccess() { return g_pManager; }
void SetProfileManagerAccess(IProfileManagerAccess* access) { g_pManager = access; }
}  // namespace ProfileAccess

namespace {
const KIV::LogContext& ProfileChangeLog() {
  static const KIV::LogContext log("/GAME/MODULES/PROFILE_CHANGE");
  return log;
}
}  // namespace

void ProfileChangeModule::ProfileChangesListener::OnProfileEvent(KIV::uint32 event, int user) {
  if (m_pOwner != nullptr) m_pOwner->OnProfileEvent(event, user);
}

ProfileChangeModule::ProfileChangeModule() {
  m_pManager = ProfileAccess::GetProfileManagerAccess();
  // The access has to be installed before this object is built; with none, the module never hears
  // an event.
  if (m_pManager != nullptr) m_pManager->AddListener(&m_Listener, ProfileAccess::kProfileChangeEventMask);
}

ProfileChangeModule::~ProfileChangeModule() {
  if (m_pManager != nullptr) m_pManager->RemoveListener(&m_Listener);
}

void ProfileChangeModule::OnProfileEvent(KIV::uint32 event, int /*user*/) {
  if (m_bBlocked) return;
  if (event == ProfileAccess::kEventSignedOut) {
    m_bSignOutPending = true;
  } else {
    m_bOtherChangePending = true;
  }
  ProcessPending();
}

void ProfileChangeModule::SetTarget(CMacroController* controller) {
  if (controller == m_pTarget) return;
  const bool isController = controller != nullptr && (controller->GetClassID().IsA(CMacroController::s_ClassID) ||
                                                       CMacroController::s_ClassID.IsA(controller->GetClassID()));
  // An object of an unrelated class clears the old target instead of leaving it in place.
  m_pTarget = isController ? controller : nullptr;
  ProcessPending();
}

// Returns the target from before the call, even when it differs from the argument and so stays
// set.
CMacroController* ProfileChangeModule::ClearTarget(CMacroController* controller) {
  CMacroController* previous = m_pTarget;
  if (controller == m_pTarget) m_pTarget = nullptr;
  return previous;
}

bool ProfileChangeModule::Block() {
  m_bBlocked = true;
  // Pending changes are dropped as well, so nothing from before the block fires after Unblock.
  m_bSignOutPending = false;
  m_bOtherChangePending = false;
  return false;
}

void ProfileChangeModule::Resume() {
  m_bPaused = false;
  ProcessPending();
}

void ProfileChangeModule::NotifyTarget() {
  if (m_pTarget != nullptr) m_pTarget->OnProfileChangeRequest();
}

void ProfileChangeModule::ProcessPending() {
  // Returning here keeps the flags, so a sign-out heard while paused survives until Resume.
  if (m_bPaused || m_pTarget == nullptr) return;
  ProfileAccess::IProfileManagerAccess* manager = ProfileAccess::GetProfileManagerAccess();
  const int activePad = manager != nullptr ? manager->GetActiveUserPad() : -1;
  if (m_bSignOutPending) {
    ProfileChangeLog().Info("signed out: the current phase leaves through its profile-change exit");
    // The flag is still set here, so IsSignOutPending answers true inside the target's handler.
    NotifyTarget();
  }
  // The other pads' profiles changed: nothing of this platform follows them (the no-operation slot).
  (void)activePad;
  m_bSignOutPending = false;
  m_bOtherChangePending = false;
}
