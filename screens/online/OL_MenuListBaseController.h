#pragma once
// OL_MenuListBaseController: the online pages that are plain menu lists (the online main page, the
// races and sprint-season menus). Their buttons and transitions come from the page's descriptor and
// movie; the class only gives them a common identity.
#include <initializer_list>

#include "screens/online/OL_BaseController.h"

class OL_MenuListBaseController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_MenuListBaseController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;
  ~OL_MenuListBaseController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The online manager's login is a silver account's (which may not play matches).
  static bool IsSilverAccount();
  // The menu items of those responses get "State_Dis" and the cursor ("CurrentIndex") goes to the
  // item of the focus response, in the menu's "CommonButtonListDataView"; nothing without it.
  static void DisableItems(std::initializer_list<const char*> responses, const char* focusResponse);
};
