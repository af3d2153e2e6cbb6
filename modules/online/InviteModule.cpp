/*
 * Carries an accepted platform invitation from the profile manager's event to the macro controller
 * that acts on it. The event copies the invitation into a single slot and marks it pending;
 * delivery then needs three things at once: a pending invitation, a target and no suspension.
 * Setting a target, resuming and a new event each try the delivery again, so these may come in any
 * order. The platform's side is reached through an installable access object, and without one an
 * accepted invitation is dropped.
 */
#include "modules/online/InviteModule.h"

#include <cstring>

#include "flow/macro/MacroController.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"

const ClassID InviteModule::s_ClassID("InviteModule", &IInviteModule::s_ClassID);

namespace Invitations {

namespace {
IInvitationAccess* g_pAccess = nullptr;
}  // namespace

void SetInvitationAccess(IInvitationAccess* access) { g_pAccess = access; }
IInvitationAccess* GetInvitationAccess() { return g_pAccess; }

}  // namespace Invitations

namespace {

const KIV::LogContext& InviteLog() {
  static const KIV::LogContext log("/GAME/MODULES/INVITE");
  return log;
}

// Folds a missing manager and its no-user value into -1, so callers need only test for a negative
// index.
int32_t ActiveUser() {
  const CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  if (profiles == nullptr || profiles->GetActiveUser() == CZL_ProfileMng::kNoUser) return -1;
  return profiles->GetActiveUser();
}

// The online identifier of the user's record; 0 without a record or an online account.
uint64_t UserOnlineId(int32_t user) {
  const CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  const CZL_Profile* profile = profiles != nullptr && user >= 0 ? profiles->GetProfile(user) : nullptr;
  if (profile == nullptr || profile->GetUserId()[0] == '\0') return 0;
  return KIV::Hash64(profile->GetUserId());
}

}  // namespace

// The mask 0x10000030 joins the bits of the two event codes, 0x10000010 and 0x10000020.
InviteModule::InviteModule() {
  if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) {
    m_bRegistered = profiles->AddListener(this, kNotifyMask);
  }
  InviteLog().Info("invitation module made (%s)", m_bRegistered ? "listening to the profile manager" : "no profile manager");
}

// The manager is looked up again, not kept from the constructor, because it may be gone by now.
InviteModule::~InviteModule() {
  if (!m_bRegistered) return;
  if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) profiles->RemoveListener(this);
}

// A handler that is no macro controller casts to null, which leaves the module without a target
// and a pending invitation waiting.
void InviteModule::SetTarget(IModuleHandler* target) {
  if (target == static_cast<IModuleHandler*>(m_pTarget)) return;
  m_pTarget = dynamic_cast<CMacroController*>(target);
  ProcessInvitation();
}

// Only the current target can detach itself: a controller that leaves after its successor was set
// changes nothing. The target held before the call is returned in both cases.
CMacroController* InviteModule::ClearTarget(IModuleHandler* target) {
  CMacroController* old = m_pTarget;
  if (target != nullptr && target == static_cast<IModuleHandler*>(m_pTarget)) m_pTarget = nullptr;
  return old;
}

void InviteModule::Resume() {
  m_bSuspended = false;
  if (m_pTarget != nullptr) ProcessInvitation();
}

// Also forgets an invitation still waiting for delivery. Nothing in this class lowers the flag
// again.
void InviteModule::IgnoreNotifications() {
  m_bIgnoreNotifications = true;
  m_bPending = false;
}

void InviteModule::DropInvitation() {
  if (Invitations::IInvitationAccess* access = Invitations::GetInvitationAccess()) access->DropInvitation();
}

bool InviteModule::HasPendingInvitation() const {
  Invitations::IInvitationAccess* access = Invitations::GetInvitationAccess();
  return access != nullptr && access->HasPendingInvitation();
}

// Does not test the login itself: both callers do so first.
bool InviteModule::LeadsToOwnSession() const {
  Invitations::IInvitationAccess* access = Invitations::GetInvitationAccess();
  return access != nullptr && m_AcceptingUser == m_ActiveUser && access->LeadsToCurrentSession(m_Invitation);
}

// Not a pure question: an invitation to the player's own session is dropped on the way to the
// false answer.
bool InviteModule::CanJoinInvitation() {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager == nullptr || manager->GetLoginLevel() == ONLINE::OnlineManagerBase::kNotLoggedIn) return false;
  if (LeadsToOwnSession()) {
    DropInvitation();
    return false;
  }
  return true;
}

bool InviteModule::IsForOtherUser() const {
  const int32_t active = ActiveUser();
  return active >= 0 && GetInvitedUserId() != UserOnlineId(active);
}

uint64_t InviteModule::GetInvitedUserId() const {
  Invitations::IInvitationAccess* access = Invitations::GetInvitationAccess();
  return access != nullptr ? access->GetInvitedUserId() : 0;
}

void InviteModule::ProcessInvitation() {
  if (m_bSuspended || m_pTarget == nullptr || !m_bPending) return;
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  const bool loggedIn = manager != nullptr && manager->GetLoginLevel() != ONLINE::OnlineManagerBase::kNotLoggedIn;
  // Cleared before the controller is told, so a call back into this module from OnInviteRequest
  // cannot deliver the same invitation twice.
  m_bPending = false;
  if (loggedIn && LeadsToOwnSession()) {
    InviteLog().Info("invitation to the session the player is in: dropped");
    DropInvitation();
    return;
  }
  InviteLog().Info("invitation handed to the controller");
  m_pTarget->OnInviteRequest();
}

// Returns 1 for the two invitation codes, even when the invitation is ignored or dropped, and 0
// for other codes.
uint8_t InviteModule::OnProfileEvent(uint32_t eventCode, int32_t argument) {
  if (eventCode == kInvitationGone) {
    m_bPending = false;
    return 1;
  }
  if (eventCode != kInvitationAccepted) return 0;
  if (m_bIgnoreNotifications) return 1;
  Invitations::IInvitationAccess* access = Invitations::GetInvitationAccess();
  // The account is tested first, so the stored invitation is not overwritten for a user without
  // one.
  if (UserOnlineId(argument) == 0 || access == nullptr || !access->CopyInvitationData(m_Invitation)) {
    InviteLog().Info("invitation accepted by user %d, who has no online account: dropped", argument);
    DropInvitation();
    return 1;
  }
  m_AcceptingUser = argument;
  // Taken at acceptance: LeadsToOwnSession compares these two stored users, not whoever is active
  // at delivery.
  m_ActiveUser = ActiveUser();
  m_bPending = true;
  ProcessInvitation();
  return 1;
}
