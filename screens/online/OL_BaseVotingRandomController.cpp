/*
 * Shows a drawn result after a start delay, whichever way it reaches the page. Entering builds the
 * rows, observes the session and starts the timer; Update waits for the timer to run out. If the
 * stage has closed by then, the stored result is drawn; otherwise the session's results
 * notification starts the run. From there the view drives the page with "TICK" actions, and
 * "WINNER_END" raises the ended event.
 */
#include "screens/online/OL_BaseVotingRandomController.h"

#include "online/session/OnlineSessionBase.h"
#include "online/session/VotingModule.h"
#include "screens/common/PageContract.h"

const ClassID& OL_BaseVotingRandomController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseVotingRandomController", OL_BaseVotingController::StaticClassId());
  return id;
}

OL_BaseVotingRandomController::OL_BaseVotingRandomController(const ViewControllerCreationArgs& args)
    : OL_BaseVotingController(args) {}

OL_BaseVotingRandomController::~OL_BaseVotingRandomController() {
  // The session keeps a pointer to this observer, so it must be removed before the page is gone.
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
}

void OL_BaseVotingRandomController::CollectCandidates() {
  ONLINE::IVotingModule* votes = GetVotingModule();
  if (votes == nullptr) return;
  const KIV::uint32 id = GetVotingId();
  // A running stage comes first; the stored result is asked only when there is none. With neither,
  // the list stays empty and OnNotify can fill it later.
  if (votes->HasStage(id)) {
    const KIV::uint32 count = votes->GetOptionCount(id);
    for (KIV::uint32 i = 0; i < count; ++i) m_Candidates.push_back(votes->GetOption(id, i));
  } else if (votes->HasResult(id)) {
    const KIV::uint32 count = votes->GetResultOptionCount(id);
    for (KIV::uint32 i = 0; i < count; ++i) m_Candidates.push_back(votes->GetResultOption(id, i));
  }
}

void OL_BaseVotingRandomController::OnEnter() {
  // Rows must be sized before FillItems can draw into them.
  BuildContent();
  BindTemplate();
  FillItems();
  if (Widgets::DataView::IModel* view = GetView()) {
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "VoteEnabled", false);
  }
  AcquireEndedNode();
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
  m_DelayPassed = 0;
  m_StartDelay.Start(kStartDelayMicroseconds);
}

void OL_BaseVotingRandomController::Update(float frameTime) {
  (void)frameTime;
  if (m_DelayPassed != 0 || m_StartDelay.GetRemainingMilliseconds() > 0) return;
  // Set before drawing, so the stored result is tried just once per entry; it also lets OnNotify
  // accept results from now on.
  m_DelayPassed = 1;
  DrawStoredResult();
}

void OL_BaseVotingRandomController::DrawStoredResult() {
  ONLINE::IVotingModule* votes = GetVotingModule();
  const KIV::uint32 id = GetVotingId();
  // While the stage is still there, the results notification does the drawing instead.
  if (votes == nullptr || votes->HasStage(id) || !votes->HasResult(id)) return;
  const KIV::uint32 winner = votes->GetResultWinner(id);
  m_Highlight.clear();
  // Every candidate is run over, not just tied ones. Positions are stored in bytes, so the list
  // ends at 256 entries, positions 0 to 255.
  for (size_t i = 0; i < m_Candidates.size() && i < 256; ++i) m_Highlight.push_back(static_cast<KIV::uint8>(i));
  // The stored winner came from the host: a position past the candidates is no candidate.
  SetWinner(votes->GetResultOption(id, winner), winner < m_Candidates.size() ? winner : kNoPosition);
  WriteWinner();
  StartHighlight();
}

void OL_BaseVotingRandomController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("TICK")) {
    Tick();
  } else if (name.Equals("WINNER_END")) {
    RaiseVotingEnded();
  }
}

void OL_BaseVotingRandomController::OnNotify(IObject* source, int code, int value) {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session == nullptr || source != static_cast<IObject*>(session) || code != ONLINE::kNoteVoting) return;
  // A player who joined while the vote ran gets its state instead of its opening.
  if (value == ONLINE::VotingModule::kOpened || value == ONLINE::VotingModule::kLateJoinState) {
    // Both messages can come after the rows were built on entry; collecting again would append the
    // same candidates twice.
    if (m_Candidates.empty()) {
      BuildContent();
      FillItems();
    }
  } else if (value == ONLINE::VotingModule::kResults) {
    // Results that arrive during the delay are not drawn here; Update turns to the stored result
    // when the delay ends.
    if (m_DelayPassed == 0 || GetActiveStage() == nullptr) return;
    m_Highlight.clear();
    // If no votes were cast, all options tie at 0 and the highlight runs over all of them.
    CollectTiedCandidates(m_Highlight);
    UpdateWinner();
    WriteWinner();
    StartHighlight();
  }
}
