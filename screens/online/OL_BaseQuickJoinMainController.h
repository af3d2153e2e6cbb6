#pragma once
// OL_BaseQuickJoinMainController: the root of a page that puts the player into an online match with
// no choice of his own. On entry the online manager's quick match searches with one description
// and, when nothing fits, creates a session with the other; the page waits behind the please-wait
// indicator until the match-maker's quick join comes to its end, then enters the lobby of the
// match's game mode (or goes "BACK" when the quick join failed). The forms say which descriptions
// and which lobby.
//
// Main thread only; the match-maker is polled each frame.
#include "genericlib/IObject.h"
#include "online/MatchData.h"
#include "screens/online/OL_BaseController.h"

namespace ONLINE {
class OnlineManagerBase;
}

class OL_BaseQuickJoinMainController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseQuickJoinMainController", parent OL_BaseController

  explicit OL_BaseQuickJoinMainController(const ViewControllerCreationArgs& args);
  ~OL_BaseQuickJoinMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  // Nothing the manager reports changes the page: it polls.
  void OnNotify(IObject* source, int code, int value) override {
    (void)source;
    (void)code;
    (void)value;
  }

  // The search and the creation descriptions.
  virtual void PrepareMatchData() = 0;
  // True when an action to the lobby of that game-mode code was sent.
  virtual bool GoToLobby(KIV::int32 gameModeCode) = 0;

  const ONLINE::MatchData& GetSearchMatch() const { return m_SearchMatch; }
  const ONLINE::MatchData& GetCreateMatch() const { return m_CreateMatch; }
  bool IsDone() const { return m_bDone != 0; }
  bool HasFailed() const { return m_bFailed != 0; }

 protected:
  ONLINE::MatchData m_SearchMatch;
  ONLINE::MatchData m_CreateMatch;
  KIV::uint8 m_bDone = 0;
  KIV::uint8 m_bFailed = 0;

 private:
  static constexpr KIV::int32 kUnread = -2;
  // The manager this page observes, so that it leaves the one it joined.
  ONLINE::OnlineManagerBase* m_pObserved = nullptr;
  // The found session's game mode, read once per quick join (-1: its description did not read).
  KIV::int32 m_iFoundGameMode = kUnread;
};
