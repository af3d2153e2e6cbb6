/*
 * Registers with the race's network manager on entry, starts the synchronisation and turns the
 * manager's start note into a page action.
 */
#include "screens/online/OL_PreRaceSynchronizerController.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "online/race/NetRaceMng.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_PreRaceSynchronizerController::StaticClassId() {
  static const Screens::PageClassId id("OL_PreRaceSynchronizerController", OL_BaseController::StaticClassId());
  return id;
}

// The manager is looked up again, not kept, so a race that has none is simply skipped.
OL_PreRaceSynchronizerController::~OL_PreRaceSynchronizerController() {
  if (ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace())) network->RemoveObserver(this);
}

void OL_PreRaceSynchronizerController::OnEnter() {
  ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace());
  if (network == nullptr) return;
  // Observing comes first, so a note sent while the synchronisation begins is not missed.
  network->AddObserver(this);
  network->BeginStartSync(0);
}

void OL_PreRaceSynchronizerController::OnNotify(IObject* source, int code, int value) {
  ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace());
  // Notes from other sources are ignored.
  if (network == nullptr || source != network) return;
  if (code == ONLINE::NetRaceMng::kNoteStartMoment && value == 0) SendAction("START_STAGE");
}
