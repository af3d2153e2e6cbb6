/*
 * Supplies the class identifier and destructor of a page that inherits its behaviour from
 * OL_MenuListBaseController.
 */
#include "screens/online/OL_MainPageController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_MainPageController::StaticClassId() {
  static const Screens::PageClassId id("OL_MainPageController", OL_MenuListBaseController::StaticClassId());
  return id;
}

OL_MainPageController::~OL_MainPageController() = default;
