#pragma once
// OL_SprintSeasonMatchMainController: quick match for the sprint season: a match of the player's
// division (its class and AI), searched for and else created, then joined ("GOTO_JOIN").
#include "screens/online/OL_BaseQuickJoinMainController.h"

class OL_SprintSeasonMatchMainController : public OL_BaseQuickJoinMainController {
 public:
  static const ClassID& StaticClassId();  // "OL_SprintSeasonMatchMainController", parent OL_BaseQuickJoinMainController
  static constexpr KIV::int32 kSprintSeasonGameMode = 103;
  // The service's division levels start above the quick race's.
  static constexpr KIV::uint32 kLevelBase = 5;

  using OL_BaseQuickJoinMainController::OL_BaseQuickJoinMainController;
  ~OL_SprintSeasonMatchMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void PrepareMatchData() override;
  bool GoToLobby(KIV::int32 gameModeCode) override;
};
