#pragma once
// OL_LobbyInfoPopupController: the lobby header's content in the lobby's information pop-up;
// "GO_BACK" closes the pop-up.
#include "screens/online/OL_LobbyHeaderController.h"

class OL_LobbyInfoPopupController : public OL_LobbyHeaderController {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyInfoPopupController", parent OL_LobbyHeaderController

  using OL_LobbyHeaderController::OL_LobbyHeaderController;
  ~OL_LobbyInfoPopupController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  const char* GetDataViewId() const override { return "InfoPopUpDV"; }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
