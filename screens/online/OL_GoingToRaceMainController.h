#pragma once
// OL_GoingToRaceMainController: the root page between the lobby and the race; it proceeds by itself
// ("PROCEED", every frame) once the match-maker is in game and the online module goes to the race.
#include "screens/online/OL_BaseController.h"

class OL_GoingToRaceMainController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_GoingToRaceMainController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;
};
