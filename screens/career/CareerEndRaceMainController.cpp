/*
 * Supplies only the class id; this page fills no data view.
 */
#include "screens/career/CareerEndRaceMainController.h"

const ClassID& CareerEndRaceMainController::StaticClassId() {
  static const Screens::PageClassId id("CareerEndRaceMainController");
  return id;
}
