#pragma once
// OnlineLeaveMatchState: the local player leaves the online match. On entry the online manager is
// told the player leaves (its session-lost errors are ignored meanwhile), the race too, and the
// session is left; the state waits until the session has closed. Outside the online menus it then
// goes on with "PROCEED"; in them ("OnlineMenuMode") it names the lobby the player came from:
// "LEAVE_LOBBY_HOST", "LEAVE_LOBBY_CLIENT_QUICK", "LEAVE_LOBBY_CLIENT_FRIENDS" or "LEAVE_LOBBY_CLIENT".
#include "flow/states/DefaultState.h"
#include "genericlib/IObject.h"

namespace ONLINE {
class OnlineSessionBase;
}

class OnlineLeaveMatchState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "OnlineLeaveMatchState", parent DefaultState
  // The session's message to its listeners when it closes.
  static constexpr int kSessionClosed = 3;

  // Listens to the session being left until it reports that it closed.
  class SessionListenerDelegate : public IObject {
   public:
    SessionListenerDelegate() = default;
    ~SessionListenerDelegate() override;
    void Start(ONLINE::OnlineSessionBase* session);
    // Leaves the session's listeners while the session still exists (the manager's current one);
    // a closed session is only forgotten.
    void Stop();
    bool IsListening() const { return m_bListening; }
    void OnNotify(IObject* source, int code, int argument) override;

   private:
    ONLINE::OnlineSessionBase* m_pSession = nullptr;
    bool m_bListening = false;
  };

  OnlineLeaveMatchState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : DefaultState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetOnlineMenuMode(bool on) { m_bOnlineMenuMode = on; }
  bool IsOnlineMenuMode() const { return m_bOnlineMenuMode; }
  const SessionListenerDelegate& GetDelegate() const { return m_Delegate; }

 protected:
  void OnEnterHook() override;
  void OnUpdateHook() override;
  void OnExitHook() override;

 private:
  bool m_bOnlineMenuMode = false;
  SessionListenerDelegate m_Delegate;
};
