#pragma once
// OL_SpectatorHeaderController: the spectator page's header: the lobby's match settings, the host,
// whether the race session runs, and the lap the spectated race is on.
#include "screens/online/OL_LobbyHeaderController.h"

class OL_SpectatorHeaderController : public OL_LobbyHeaderController {
 public:
  static const ClassID& StaticClassId();  // "OL_SpectatorHeaderController", parent OL_LobbyHeaderController

  using OL_LobbyHeaderController::OL_LobbyHeaderController;
  ~OL_SpectatorHeaderController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  const char* GetViewId() const override { return "SpectatorHeaderDataView"; }
  const char* GetDataViewId() const override { return "SpectatorHeaderDV"; }
  void CopySettings() override;
  void FillSettings() override;
  void Update(float frameTime) override;

  // The tracker's lap from 1, no further than the match's laps; 1 without a session or tracker.
  KIV::uint32 GetCurrentLap() const;

 private:
  void WriteCurrentLap();
};
