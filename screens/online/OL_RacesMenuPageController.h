#pragma once
// OL_RacesMenuPageController: the online races menu (quick match, custom match, create match,
// leaderboards). A silver account may not play matches: its match entries are disabled and choosing
// one shows why ("SHOWSILVER").
#include "screens/online/OL_MenuListBaseController.h"

class OL_RacesMenuPageController : public OL_MenuListBaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_RacesMenuPageController", parent OL_MenuListBaseController

  using OL_MenuListBaseController::OL_MenuListBaseController;
  ~OL_RacesMenuPageController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "QUICK_MATCH", "CUSTOM_MATCH", "CREATE_MATCH".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
