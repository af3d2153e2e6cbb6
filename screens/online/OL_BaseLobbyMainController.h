#pragma once
// OL_BaseLobbyMainController: the root of the lobby page. It moves the focus between the lobby's
// player table and its menu, shows and hides the lobby information pop-up, and sends the local
// player's data once, two seconds after each entry (the other peers have made room for the player
// by then).
#include "online/CountdownTimer.h"
#include "screens/online/OL_BaseController.h"

class OL_BaseLobbyMainController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseLobbyMainController", parent OL_BaseController
  static constexpr uint64_t kPlayerDataDelayMicroseconds = 2000000;
  // The pop-up's data view: the view and data-element pair it is shared under.
  static constexpr const char* kInfoViewId = "LobbyHeaderDataView";
  static constexpr const char* kInfoDataViewId = "InfoPopUpDV";

  explicit OL_BaseLobbyMainController(const ViewControllerCreationArgs& args);
  ~OL_BaseLobbyMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  // "LOBBY_INFO", "HIDE_LOBBY_INFO", "VIEW_LEFT", "VIEW_RIGHT".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  void ActivateMenuView();
  void ActivateTableView();
  void ShowLobbyInfo(bool show);

  bool IsTableViewActive() const { return m_bTableViewActive != 0; }
  bool IsPlayerDataSent() const { return m_bPlayerDataSent != 0; }

 protected:
  KIV::uint8 m_bPlayerDataSent = 0;
  CountdownTimer m_Timer;
  KIV::uint8 m_bTableViewActive = 1;
};
