#pragma once
// OL_RiderSelectionRecapController: the player's rider and the session the lobby set up (category,
// mode, laps, session, track, championship progress), shown before the race.
#include "screens/online/OL_BaseController.h"

class OL_RiderSelectionRecapController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_RiderSelectionRecapController", parent OL_BaseController
  static constexpr const char* kDataViewId = "OL_RiderSelectionRecapDataView";

  using OL_BaseController::OL_BaseController;
  ~OL_RiderSelectionRecapController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  const CObjectId& GetCategoryId() const { return m_CategoryId; }
  const CObjectId& GetRiderId() const { return m_RiderId; }

 private:
  CObjectId m_CategoryId;
  CObjectId m_RiderId;
};
