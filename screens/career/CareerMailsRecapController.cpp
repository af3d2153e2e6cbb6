/*
 * Supplies only the class id; this page fills no data view.
 */
#include "screens/career/CareerMailsRecapController.h"

const ClassID& CareerMailsRecapController::StaticClassId() {
  static const Screens::PageClassId id("CareerMailsRecapController");
  return id;
}
