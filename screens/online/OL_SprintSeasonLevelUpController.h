#pragma once
// OL_SprintSeasonLevelUpController: after a sprint-season race, the points earned towards the next
// division, the medal of a podium finish, and, once its animation starts, the outcome (promoted,
// champion out of the top division, staying or demoted).
#include "screens/online/OL_BaseController.h"

class OL_SprintSeasonLevelUpController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_SprintSeasonLevelUpController", parent OL_BaseController
  static constexpr const char* kDataViewId = "SprintSeasonLevelUpDV";

  using OL_BaseController::OL_BaseController;
  ~OL_SprintSeasonLevelUpController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "START_ANIMATION".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
