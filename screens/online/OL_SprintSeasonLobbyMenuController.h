#pragma once
// OL_SprintSeasonLobbyMenuController: the sprint-season lobby's menu; left and right switch the
// lobby's views.
#include "screens/online/OL_BaseController.h"

class OL_SprintSeasonLobbyMenuController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_SprintSeasonLobbyMenuController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;
  ~OL_SprintSeasonLobbyMenuController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  // "GO_BACK", "LEFT", "RIGHT".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
