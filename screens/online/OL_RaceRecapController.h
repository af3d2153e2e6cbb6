#pragma once
// OL_RaceRecapController: the player's online race counters (wins, poles, races, titles, seasons).
#include "screens/online/OL_BaseController.h"

class OL_RaceRecapController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_RaceRecapController", parent OL_BaseController
  static constexpr const char* kDataViewId = "OL_OnlineRacesInfoDataView";

  using OL_BaseController::OL_BaseController;
  ~OL_RaceRecapController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
};
