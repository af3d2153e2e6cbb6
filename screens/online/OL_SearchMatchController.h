#pragma once
// OL_SearchMatchController: the parameter part of the match search page (configuration
// "MatchSearch"): its description, its fillers and its fallback game mode.
#include "screens/online/OL_BaseMatchParamsController.h"

class OL_SearchMatchController : public OL_BaseMatchParamsController {
 public:
  static const ClassID& StaticClassId();  // "OL_SearchMatchController", parent OL_BaseMatchParamsController

  using OL_BaseMatchParamsController::OL_BaseMatchParamsController;
  ~OL_SearchMatchController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void PrepareMatchData() override;
  void RegisterOptionFillers() override;
  CObjectId GetConfigId() const override { return CObjectId("MatchSearch"); }

 protected:
  CObjectId GetFallbackGameMode() const override;
};
