/*
 * Takes the local player to the grid as soon as the page is entered, then turns what the race's
 * objects report into menu actions. OnEnter registers the page with the race controller, the race,
 * its network manager and the session, and then runs SYNC_START on itself. OnNotify tells those
 * sources apart by address and answers with START_STAGE at the start moment and FINISHED at the
 * end of the scene. The race, network manager and session are looked up afresh when needed; the
 * race controller is the one pointer kept from OnEnter.
 */
#include "screens/online/OL_SkipStartingMainController.h"

#include "flow/macro/BaseRaceMacroController.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "online/race/NetRaceMng.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_SkipStartingMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SkipStartingMainController");
  return id;
}

// The race controller outlives the page. The race, its network manager and the session may have
// gone before it: only those still current are asked, and the IObject part leaves every list it is
// in as it goes.
OL_SkipStartingMainController::~OL_SkipStartingMainController() {
  if (CAbsRace* race = GetCurrentRace()) {
    race->RemoveObserver(this);
    if (ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(race)) {
      network->RemoveObserver(this);
      if (ONLINE::OnlineSessionBase* session = network->GetSession()) session->RemoveObserver(this);
    }
  }
  if (m_pRaceController != nullptr) m_pRaceController->RemoveObserver(this);
}

void OL_SkipStartingMainController::OnEnter() {
  SetDetachViewOnRelease(true);
  // May be null, which the later uses test for; without a race controller the page does not send
  // FINISHED.
  m_pRaceController = AsRaceMacroController(GetMacroController());
  if (m_pRaceController != nullptr) m_pRaceController->AddObserver(this);
  if (CAbsRace* race = GetCurrentRace()) {
    race->AddObserver(this);
    ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(race);
    if (network != nullptr) network->AddObserver(this);
    ONLINE::OnlineSessionBase* session = network != nullptr ? network->GetSession() : nullptr;
    if (session != nullptr) {
      session->AddObserver(this);
    } else {
      // A race without a session sets the same flag as the session's own kNoteNoRaceSession, so
      // HasNoRaceSession answers alike for both.
      m_bNoRaceSession = 1;
    }
  }
  if (auto* errors = Screens::FindPageModule<IErrorModule>(GetMacroController())) errors->Resume();
  // Comes last, once the observers are in place, so that a notification raised by the confirmation
  // already finds the page listening.
  HandleAction(ActionName("SYNC_START"), KIV::GVariant(), CObjectId());
}

void OL_SkipStartingMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("SYNC_START")) {
    // The session is told that the player is on the grid before the sync task is confirmed.
    // Without a session the action does nothing.
    if (ONLINE::OnlineSessionBase* session = Screens::GetCurrentOnlineSession()) {
      session->Notify(ONLINE::NetRaceMng::kNoteOnGrid, 0);
      session->ConfirmSyncTask(kGridSyncKey);
    }
  } else if (name.Equals("EXIT")) {
    // Asks for the dialog and changes nothing yet; the leave mode is set when CONFIRM_LEAVE_RACE
    // arrives.
    SendAction("LEAVE_RACE_DIALOG");
  } else if (name.Equals("CONFIRM_LEAVE_RACE")) {
    // Set before the action goes out, so the controller already has its leave mode when the action
    // is handled.
    if (m_pRaceController != nullptr) m_pRaceController->SetLeaveMode(BaseRaceMacroController::kExitForced);
    SendAction("CONFIRM_LEAVE_RACE");
  }
}

// The sources are matched against the objects current now, so a notification from a network
// manager or session that has been replaced falls through and is ignored. Notifications that carry
// a pointer come here too, through OnNotifyPointer, with value 0.
void OL_SkipStartingMainController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  if (source == nullptr) return;
  CAbsRace* race = GetCurrentRace();
  // The page observes the race but acts on none of its notifications.
  if (race != nullptr && source == race) return;
  ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(race);
  if (network != nullptr && source == network) {
    if (code == ONLINE::NetRaceMng::kNotePeerReady || code == ONLINE::NetRaceMng::kNoteReachedGrid) {
      RefreshView();
    } else if (code == ONLINE::NetRaceMng::kNoteStartMoment) {
      SendAction("START_STAGE");
    }
    return;
  }
  ONLINE::OnlineSessionBase* session = network != nullptr ? network->GetSession() : nullptr;
  if (session != nullptr && source == session) {
    if (code == ONLINE::kNotePlayerLost) {
      RefreshView();
    } else if (code == kNoteNoRaceSession) {
      m_bNoRaceSession = 1;
      RefreshView();
    }
    return;
  }
  if (m_pRaceController != nullptr && source == static_cast<IObject*>(m_pRaceController) &&
      code == BaseRaceMacroController::kEventEndScene) {
    m_pRaceController->ResumeGameSound();
    SendAction("FINISHED");
  }
}
