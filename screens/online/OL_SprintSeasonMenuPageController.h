#pragma once
// OL_SprintSeasonMenuPageController: the sprint-season menu. A silver account may not start the
// season: the entry is disabled and the cursor stands on the leaderboards.
#include "screens/online/OL_MenuListBaseController.h"

class OL_SprintSeasonMenuPageController : public OL_MenuListBaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_SprintSeasonMenuPageController", parent OL_MenuListBaseController

  using OL_MenuListBaseController::OL_MenuListBaseController;
  ~OL_SprintSeasonMenuPageController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "START_SPRINT_SEASON".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
