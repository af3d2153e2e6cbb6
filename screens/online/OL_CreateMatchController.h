#pragma once
// OL_CreateMatchController: the parameter part of the match creation page (configuration
// "MatchCreation"): its description, its fillers and its fallback game mode.
#include "screens/online/OL_BaseMatchParamsController.h"

class OL_CreateMatchController : public OL_BaseMatchParamsController {
 public:
  static const ClassID& StaticClassId();  // "OL_CreateMatchController", parent OL_BaseMatchParamsController

  using OL_BaseMatchParamsController::OL_BaseMatchParamsController;
  ~OL_CreateMatchController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void PrepareMatchData() override;
  void RegisterOptionFillers() override;
  CObjectId GetConfigId() const override { return CObjectId("MatchCreation"); }

 protected:
  CObjectId GetFallbackGameMode() const override;
};
