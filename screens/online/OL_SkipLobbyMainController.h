#pragma once
// OL_SkipLobbyMainController: the lobby of the fast paths. It confirms the session's lobby step,
// declares the player ready as soon as somebody else is there, and on the host starts the race
// once, as soon as the session has a player.
#include "genericlib/IObject.h"
#include "screens/online/OL_BaseController.h"

class OL_SkipLobbyMainController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_SkipLobbyMainController", parent OL_BaseController
  // The session's synchronised confirmation of the lobby step.
  static constexpr KIV::uint32 kLobbySyncKey = 3;

  using OL_BaseController::OL_BaseController;
  ~OL_SkipLobbyMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "READY": the player is ready once the match-maker lists two players.
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void Update(float frameTime) override;
  // The session is observed for its life on the page only; nothing it tells changes the fast path.
  void OnNotify(IObject* source, int code, int value) override {
    (void)source;
    (void)code;
    (void)value;
  }

  bool HasStartedRace() const { return m_bRaceStarted != 0; }

 private:
  KIV::int32 m_iPlayerThreshold = 0;
  KIV::uint8 m_bRaceStarted = 0;
};
