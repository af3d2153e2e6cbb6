#pragma once
// OL_MenuListBaseController: the online pages that are plain menu lists (the online main page, the
// races and sprint-season menus). Their buttons and transitions come from the page's descriptor and
// movie; the class only gives them a common identity.
#include "screens/online/OL_BaseController.h"

class OL_MenuListBaseController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_MenuListBaseController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;
  ~OL_MenuListBaseController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
};
