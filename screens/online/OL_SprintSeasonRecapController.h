/*
 * Declares a page without state of its own, whose one task is to fill its data view on entry.
 */
#pragma once
// OL_SprintSeasonRecapController: the player's sprint-season titles and medals.
#include "screens/online/OL_BaseController.h"

class OL_SprintSeasonRecapController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_SprintSeasonRecapController", parent OL_BaseController
  // The view is found by this string, which says "Info" where the class says "Recap".
  static constexpr const char* kDataViewId = "OL_SprintSeasonInfoDataView";

  using OL_BaseController::OL_BaseController;
  ~OL_SprintSeasonRecapController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
};
