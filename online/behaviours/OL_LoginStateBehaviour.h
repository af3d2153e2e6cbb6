#pragma once
// OL_LoginStateBehaviour: signs the player in on entry and keeps its state until the login has
// ended, whichever way ("StartMenu" = "true": done at once, nothing started). A successful login
// gives the online manager the player's login level; a failed one, or "ERROR_POST/Login" (which
// also resets the online manager), just ends the wait.
#include "flow/states/StateBehaviour.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Functor.h"
#include "online/ILoginModule.h"

class OL_LoginStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_LoginStateBehaviour", parent StateBehaviour

  OL_LoginStateBehaviour();
  ~OL_LoginStateBehaviour() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}
  bool IsDone() override { return m_bDone; }

  // The login module's answers (the listener record's callbacks).
  void OnLoggedIn(int result);
  void OnLoginError(int code);
  // The online manager's level of a login kind: 0 -> 3, 1 -> 2, 2 -> 1.
  static int LevelOfKind(int kind);

  static StateBehaviour* Create();

 private:
  void OnErrorPosted();
  void Unlist();

  ONLINE::LoginListenerRecord m_Record;
  KIV::GFunctor1C<OL_LoginStateBehaviour, int> m_OnLoggedIn;
  KIV::GFunctor1C<OL_LoginStateBehaviour, int> m_OnError;
  RegistryMethodHandler<OL_LoginStateBehaviour, void> m_ErrorHandler;
  bool m_bDone = false;
};
