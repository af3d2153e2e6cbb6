#pragma once
// The module interfaces that a menu state which saves tells of the save: the invitation module holds
// invitations that arrive meanwhile, the online-save support holds the online error reports. Their
// implementations belong to the online game modes; a controller without them skips the calls.
#include "genericlib/modules/IModule.h"

class IInviteModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IInviteModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Incoming invitations wait ...
  virtual void Suspend() = 0;
  // ... until this delivers one that arrived meanwhile.
  virtual void Resume() = 0;
  // Whether an invitation waits to be answered.
  virtual bool IsInvitePending() const { return false; }
  // Whether the pending invitation was accepted by another user than the active one.
  virtual bool IsForOtherUser() const { return false; }
};

class IOnlineSaveSupport : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineSaveSupport", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void BeginSave() = 0;
  virtual void EndSave() = 0;
};
