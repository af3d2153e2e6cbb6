#pragma once
// OL_PreRaceSynchronizerController: an invisible page that begins the race's start synchronisation
// and sends "START_STAGE" when the start moment comes.
#include "genericlib/IObject.h"
#include "screens/online/OL_BaseController.h"

class OL_PreRaceSynchronizerController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_PreRaceSynchronizerController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;
  ~OL_PreRaceSynchronizerController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnNotify(IObject* source, int code, int value) override;
};
