/*
 * Drives the wait after the race through flags that Update polls. OnEnter or OnNotify asks for the
 * wait; once no statistics are left to save, BecomeReady enables proceeding and starts the
 * countdown, or leaves a pending request after an error. Update then sends "PROCEED" when the
 * countdown reaches zero or the pending request is free to go. The page lends its clock to the
 * session and itself to the network manager as an observer, so both must be withdrawn before it is
 * destroyed.
 */
#include "screens/online/OL_RaceResultsMainController.h"

#include <cstring>

#include "flow/macro/BaseRaceMacroController.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/CObjectId.h"
#include "modules/ModuleInterfaces.h"
#include "online/OnlineRaceMacroController.h"
#include "online/race/NetRaceMng.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/TimerClockModule.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IModel.h"

namespace {

// Null without a session, so each caller tests the result before using it.
ONLINE::ITimerClockModule* SessionClocks(const OL_BaseController& page) {
  ONLINE::OnlineSessionBase* session = page.GetOnlineSession();
  return session != nullptr ? session->Find<ONLINE::ITimerClockModule>() : nullptr;
}

void WriteFlag(const char* path, bool value) {
  if (Widgets::DataView::IModel* view = Screens::FindDataView(OL_RaceResultsMainController::kDataView)) {
    view->SetBoolAt(path, value);
    view->Commit();
  }
}

}  // namespace

const ClassID& OL_RaceResultsMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_RaceResultsMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_RaceResultsMainController::OL_RaceResultsMainController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args), m_Clock(CObjectId("RaceResultsMainTimer")) {
  // Held stopped with 15000 ms on it, so that the zero test in Update does not pass before
  // BecomeReady sets 20000 ms and starts it.
  m_Clock.SetDuration(kInitialMs);
  m_Clock.SetRunning(false);
}

OL_RaceResultsMainController::~OL_RaceResultsMainController() {
  // The session's list was given the address of a member, which must not stay there after the page
  // is gone. OnExit clears the flag when it has already removed the clock.
  if (m_bClockListed) {
    if (ONLINE::ITimerClockModule* clocks = SessionClocks(*this)) clocks->RemoveLocalClock(&m_Clock);
  }
  if (ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace())) network->RemoveObserver(this);
}

// Both error queries answer false while m_pOnlineRace is null, as it is before OnEnter or when the
// macro controller is of another type.
bool OL_RaceResultsMainController::InError() const { return m_pOnlineRace != nullptr && m_pOnlineRace->IsInError(); }
bool OL_RaceResultsMainController::ErrorSeen() const { return m_pOnlineRace != nullptr && m_pOnlineRace->HasSeenError(); }

void OL_RaceResultsMainController::OnEnter() {
  m_pRace = AsRaceMacroController(GetMacroController());
  m_pOnlineRace = dynamic_cast<OnlineRaceMacroController*>(m_pRace);
  CAbsRace* race = GetCurrentRace();
  if (ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(race)) network->AddObserver(this);
  // The race may have closed before this page began to observe, and its note would then not
  // arrive, so the wait is requested here.
  if (race != nullptr && (race->EndRace || race->EndRaceInBox)) m_bPleaseWait = true;
  WriteFlag("PleaseWait", false);
  WriteFlag("ProceedEnabled", false);
}

void OL_RaceResultsMainController::OnExit() {
  if (ONLINE::ITimerClockModule* clocks = SessionClocks(*this)) clocks->RemoveLocalClock(&m_Clock);
  m_bClockListed = false;
}

void OL_RaceResultsMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (std::strcmp(name.c_str(), "EXIT") == 0) {
    SendAction("LEAVE_RACE_DIALOG");
  } else if (std::strcmp(name.c_str(), "CONFIRM_LEAVE_RACE") == 0) {
    // The leave mode is set before the action goes out, so that it is in place when the action is
    // handled.
    if (m_pRace != nullptr) m_pRace->SetLeaveMode(BaseRaceMacroController::kExitForced);
    SendAction("CONFIRM_LEAVE_RACE");
  }
}

void OL_RaceResultsMainController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace());
  // The null test is needed as well as the comparison: without a network manager, a null source
  // would compare equal to it.
  if (source == nullptr || source != network || code != ONLINE::NetRaceMng::kNoteSessionOver) return;
  // During an error's dialog the end waits for the dialog to be shown.
  if (InError()) {
    m_bNotePending = true;
  } else {
    SetPleaseWait();
  }
}

void OL_RaceResultsMainController::SetPleaseWait() {
  m_bPleaseWait = true;
  // A note that arrives after BecomeReady must not bring the waiting sign back.
  if (!m_bDone) WriteFlag("PleaseWait", true);
}

void OL_RaceResultsMainController::Update(float elapsed) {
  (void)elapsed;
  // Handled first, so a wait requested here can already be completed at the end of the same call.
  if (m_bNotePending && !InError()) {
    m_bNotePending = false;
    SetPleaseWait();
  }
  // Setting m_bProceedSent here also keeps the countdown test below from sending "PROCEED" a
  // second time.
  if (m_bProceedPending && !InError()) {
    m_bProceedPending = false;
    m_bProceedSent = true;
    SendAction("PROCEED");
  }
  if (m_Clock.GetRemaining() == 0 && !m_bProceedSent && GetMacroController() != nullptr &&
      !ErrorSeen()) {
    m_bProceedSent = true;
    SendAction("PROCEED");
  }
  // m_bDone lets BecomeReady run only once, so the countdown is not restarted by later updates.
  if (m_bDone || !m_bPleaseWait) return;
  auto* online = Screens::FindPageModule<IOnlineModule>(GetMacroController());
  // Without the statistics write nothing is being saved: nothing to wait for.
  if (online == nullptr || !online->AreStatsWritesEnabled() || online->IsStatsSaved()) BecomeReady();
}

void OL_RaceResultsMainController::BecomeReady() {
  m_bReady = true;
  m_bDone = true;
  WriteFlag("PleaseWait", false);
  WriteFlag("ProceedEnabled", true);
  // No countdown in this case. Update tests the pending flag before it gets here, so "PROCEED"
  // goes out in a later call, once InError is false.
  if (GetMacroController() == nullptr || ErrorSeen()) {
    m_bProceedPending = true;
    return;
  }
  m_Clock.SetDuration(kCountdownMs);
  m_Clock.SetRunning(true);
  if (ONLINE::ITimerClockModule* clocks = SessionClocks(*this)) {
    clocks->AddLocalClock(&m_Clock);
    m_bClockListed = true;
  }
}
