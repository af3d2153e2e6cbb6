#pragma once
// The module interfaces that a menu state which saves tells of the save: the invitation module holds
// invitations that arrive meanwhile, the online-save support holds the online error reports. Their
// implementations belong to the online game modes; a controller without them skips the calls.
#include "genericlib/modules/IModule.h"
#include "kiv/core/Types.h"

class CMacroController;

// Invitations accepted from outside the game: they wait while suspended and go to the macro
// controller that handles them (the target) once one is set.
class IInviteModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IInviteModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // A different target is kept when it is a macro controller (else none); then a pending
  // invitation goes to it.
  virtual void SetTarget(IModuleHandler* target) = 0;
  // None any more when it is the current target; the old target.
  virtual CMacroController* ClearTarget(IModuleHandler* target) = 0;
  // Incoming invitations go to the target again, a waiting one at once.
  virtual void Resume() = 0;
  // Notifications of accepted invitations are ignored from now on; a waiting one is forgotten.
  virtual void IgnoreNotifications() = 0;
  // Incoming invitations wait.
  virtual void Suspend() = 0;
  // The invitation is taken up.
  virtual void DropInvitation() = 0;
  // Whether an invitation waits to be answered.
  virtual bool HasPendingInvitation() const = 0;
  // Whether the invitation can be followed now: logged in, and not to the session the accepting
  // player is in already (that one is dropped).
  virtual bool CanJoinInvitation() = 0;
  // Whether the pending invitation was accepted by another user than the active one.
  virtual bool IsForOtherUser() const = 0;
  virtual KIV::uint64 GetInvitedUserId() const = 0;
  // The waiting invitation to the target, unless suspended.
  virtual void ProcessInvitation() = 0;
};

class IOnlineSaveSupport : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineSaveSupport", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void BeginSave() = 0;
  virtual void EndSave() = 0;
};
