#pragma once
// OL_MainPageController: the online main page. A menu list whose buttons, texts and transitions are
// all the page's descriptor's and movie's; the menu state maps its actions.
#include "genericlib/IObject.h"
#include "screens/online/OL_MenuListBaseController.h"

class OL_MainPageController : public OL_MenuListBaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_MainPageController", parent OL_MenuListBaseController

  using OL_MenuListBaseController::OL_MenuListBaseController;
  ~OL_MainPageController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override {}
};
