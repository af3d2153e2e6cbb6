#pragma once
// ProfileChangeModule: follows the platform profile manager and, when the signed-in profile changes,
// asks its target macro controller to leave through its profile-change exit. It starts paused and
// without a target; the flow pauses it where a change must wait, and Resume acts on what came in
// meanwhile.
#include "modules/ModuleInterfaces.h"
#include "modules/profile/ProfileManagerAccess.h"

class ProfileChangeModule : public IProfileChangeModule {
 public:
  // "ProfileChangeModule", parent "IProfileChangeModule".
  static const ClassID s_ClassID;

  class ProfileChangesListener : public ProfileAccess::IProfileEventListener {
   public:
    explicit ProfileChangesListener(ProfileChangeModule* owner) : m_pOwner(owner) {}
    void OnProfileEvent(KIV::uint32 event, int user) override;

   private:
    ProfileChangeModule* m_pOwner;
  };

  ProfileChangeModule();
  ~ProfileChangeModule() override;

  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetTarget(CMacroController* controller) override;
  CMacroController* ClearTarget(CMacroController* controller) override;
  bool Block() override;
  void Pause() override { m_bPaused = true; }
  void Resume() override;
  bool IsSignOutPending() const override { return m_bSignOutPending; }
  void Unblock() override { m_bBlocked = false; }
  void NotifyTarget() override;

  // An event of the profile manager (what the listener hears).
  void OnProfileEvent(KIV::uint32 event, int user);
  CMacroController* GetTarget() const { return m_pTarget; }
  bool IsPaused() const { return m_bPaused; }
  bool IsOtherChangePending() const { return m_bOtherChangePending; }
  ProfileChangesListener& GetListener() { return m_Listener; }

 private:
  void ProcessPending();

  ProfileChangesListener m_Listener{this};
  CMacroController* m_pTarget = nullptr;
  bool m_bPaused = true;
  bool m_bBlocked = false;
  bool m_bSignOutPending = false;
  bool m_bOtherChangePending = false;
  // The access the listener was added to (removed from the same one).
  ProfileAccess::IProfileManagerAccess* m_pManager = nullptr;
};
