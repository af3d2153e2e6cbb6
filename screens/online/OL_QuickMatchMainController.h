#pragma once
// OL_QuickMatchMainController: quick match for an online quick race. It searches for an open match
// of this game version and creates a quick race with the configuration's defaults when none is
// found; a found championship leads to the championship's lobby.
#include "screens/online/OL_BaseQuickJoinMainController.h"

class OL_QuickMatchMainController : public OL_BaseQuickJoinMainController {
 public:
  static const ClassID& StaticClassId();  // "OL_QuickMatchMainController", parent OL_BaseQuickJoinMainController
  static constexpr KIV::uint32 kGameVersion = 0x01000001;
  static constexpr KIV::uint32 kSprintSeasonLevel = 4;
  static constexpr KIV::int32 kSearchGameMode = 100;
  static constexpr KIV::int32 kQuickRaceGameMode = 101;
  static constexpr KIV::int32 kChampionshipGameMode = 102;

  using OL_BaseQuickJoinMainController::OL_BaseQuickJoinMainController;
  ~OL_QuickMatchMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void PrepareMatchData() override;
  // 101 "GOTO_LOBBY_QR", 102 "GOTO_LOBBY_CH".
  bool GoToLobby(KIV::int32 gameModeCode) override;
};
