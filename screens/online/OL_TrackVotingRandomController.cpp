/*
 * Supplies the class id and construction of the drawn track vote; the voting itself is left to the
 * base class.
 */
#include "screens/online/OL_TrackVotingRandomController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_TrackVotingRandomController::StaticClassId() {
  // Built on the first call, which also fetches the parent's id, so the order of static
  // initialisation does not matter.
  static const Screens::PageClassId id("OL_TrackVotingRandomController", OL_BaseVotingRandomController::StaticClassId());
  return id;
}

OL_TrackVotingRandomController::OL_TrackVotingRandomController(const ViewControllerCreationArgs& args)
    : OL_BaseVotingRandomController(args) {}

OL_TrackVotingRandomController::~OL_TrackVotingRandomController() = default;
