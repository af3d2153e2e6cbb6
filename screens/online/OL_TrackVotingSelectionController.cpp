/*
 * Supplies the class id and construction of the players' track vote; the base class runs the vote
 * itself.
 */
#include "screens/online/OL_TrackVotingSelectionController.h"

#include "screens/common/PageContract.h"

const ClassID& OL_TrackVotingSelectionController::StaticClassId() {
  // The id is made once and shared by all instances, so the returned reference stays valid.
  static const Screens::PageClassId id("OL_TrackVotingSelectionController", OL_BaseVotingSelectionController::StaticClassId());
  return id;
}

OL_TrackVotingSelectionController::OL_TrackVotingSelectionController(const ViewControllerCreationArgs& args)
    : OL_BaseVotingSelectionController(args) {}

OL_TrackVotingSelectionController::~OL_TrackVotingSelectionController() = default;
