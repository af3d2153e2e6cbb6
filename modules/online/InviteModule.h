#pragma once
// InviteModule: holds an invitation accepted from outside the game until the macro controller that
// handles invitations (its target) can take it, and tells that controller (OnInviteRequest). Made by
// the start-up's controller, it lives to the end of the game, listening to the profile manager:
//   0x10000010  an invitation was accepted by the user at the argument's index
//   0x10000020  the invitation went
// An invitation for a user without an online identifier is dropped.
#include <cstdint>

#include "modules/OnlineSaveModules.h"
#include "modules/online/InvitationAccess.h"
#include "net/ZL_ProfileNotify.h"

class CMacroController;

class InviteModule : public IInviteModule, public CZL_ProfileNotify {
 public:
  static const ClassID s_ClassID;  // "InviteModule", parent "IInviteModule"
  static constexpr uint32_t kNotifyMask = 0x10000030u;
  static constexpr uint32_t kInvitationAccepted = 0x10000010u;
  static constexpr uint32_t kInvitationGone = 0x10000020u;

  InviteModule();
  ~InviteModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetTarget(IModuleHandler* target) override;
  CMacroController* ClearTarget(IModuleHandler* target) override;
  void Resume() override;
  void IgnoreNotifications() override;
  void Suspend() override { m_bSuspended = true; }
  void DropInvitation() override;
  bool HasPendingInvitation() const override;
  bool CanJoinInvitation() override;
  bool IsForOtherUser() const override;
  uint64_t GetInvitedUserId() const override;
  void ProcessInvitation() override;

  uint8_t OnProfileEvent(uint32_t eventCode, int32_t argument) override;

  bool IsSuspended() const { return m_bSuspended; }
  bool IsPending() const { return m_bPending; }
  bool IsRegistered() const { return m_bRegistered; }
  CMacroController* GetTarget() const { return m_pTarget; }
  int32_t GetAcceptingUser() const { return m_AcceptingUser; }
  int32_t GetActiveUserAtAccept() const { return m_ActiveUser; }

 private:
  // The online manager is logged in, the accepting user is active and the invitation leads to the
  // session the player is in.
  bool LeadsToOwnSession() const;

  bool m_bRegistered = false;
  bool m_bSuspended = true;
  bool m_bIgnoreNotifications = false;
  bool m_bPending = false;
  int32_t m_AcceptingUser = -1;
  int32_t m_ActiveUser = -1;
  uint8_t m_Invitation[Invitations::kInvitationBytes] = {};
  CMacroController* m_pTarget = nullptr;  // not owned
};
