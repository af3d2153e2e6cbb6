#pragma once
// OL_LobbyHeaderController: the lobby page's header. The snapshot is the lobby's game-mode
// configuration; the host's name is added once the host's participant is known.
#include "screens/online/OL_BaseLobbyHeaderController.h"

class OL_LobbyHeaderController : public OL_BaseLobbyHeaderController {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyHeaderController", parent OL_BaseLobbyHeaderController

  using OL_BaseLobbyHeaderController::OL_BaseLobbyHeaderController;
  ~OL_LobbyHeaderController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  const char* GetViewId() const override { return "LobbyHeaderDataView"; }
  const char* GetDataViewId() const override { return "LobbyHeaderDv"; }
  // Nothing changes without the lobby's configuration.
  void CopySettings() override;
  void FillSettings() override;
};
