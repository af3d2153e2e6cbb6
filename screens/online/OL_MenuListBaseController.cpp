#include "screens/online/OL_MenuListBaseController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_MenuListBaseController::StaticClassId() {
  static const Screens::PageClassId id("OL_MenuListBaseController", OL_BaseController::StaticClassId());
  return id;
}

OL_MenuListBaseController::~OL_MenuListBaseController() = default;
