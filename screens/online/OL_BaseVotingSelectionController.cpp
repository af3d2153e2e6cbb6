/*
 * Turns the player's input into votes and the session's notices into what the page shows. A list
 * event stores the row in m_Selected, and the VOTE action later reads it. In the other direction,
 * the notices reach OnNotify and OnNotifyPointer, which fill the page, refresh the counts or move
 * it on to the results. The handlers look the session up afresh and do nothing without one.
 */
#include "screens/online/OL_BaseVotingSelectionController.h"

#include "online/session/OnlineSessionBase.h"
#include "online/session/VotingModule.h"
#include "screens/online/OnlinePages.h"

const ClassID& OL_BaseVotingSelectionController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseVotingSelectionController", OL_BaseVotingController::StaticClassId());
  return id;
}

// Subscribes to the selection event here, while the session is not observed until OnEnter.
OL_BaseVotingSelectionController::OL_BaseVotingSelectionController(const ViewControllerCreationArgs& args)
    : OL_BaseVotingController(args) {
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemSelected,
                              &OL_BaseVotingSelectionController::OnListEvent);
}

OL_BaseVotingSelectionController::~OL_BaseVotingSelectionController() {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
  m_ListHandler.Leave();
}

// Appends without clearing, so the caller has to start from an empty m_Candidates. Without an
// active stage the list stays as it is.
void OL_BaseVotingSelectionController::CollectCandidates() {
  ONLINE::IVotingModule* votes = GetActiveStage();
  if (votes == nullptr) return;
  const KIV::uint32 id = GetVotingId();
  const KIV::uint32 count = votes->GetOptionCount(id);
  for (KIV::uint32 i = 0; i < count; ++i) m_Candidates.push_back(votes->GetOption(id, i));
}

void OL_BaseVotingSelectionController::OnEnter() {
  BuildContent();
  BindTemplate();
  FillItems();
  RefreshVotes();
  // Observing starts after the content, items and counts are in place, so a notice does not reach
  // OnNotify on a half-built page through this subscription.
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
  AcquireEndedNode();
}

void OL_BaseVotingSelectionController::OnListEvent(Widgets::ListEventParam& event) {
  if (!Screens::IsListEventFor(event.m_szName, kGridList)) return;
  m_Selected = event.m_iItem;
}

void OL_BaseVotingSelectionController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("VOTE")) {
    // The selection starts at -1. Without the range check the cast would turn that into 4294967295
    // and vote for a row that does not exist.
    if (Screens::IsRowOf(m_Selected, static_cast<int>(m_Candidates.size()))) CastVote(static_cast<KIV::uint32>(m_Selected));
  } else if (name.Equals("TICK")) {
    Tick();
  } else if (name.Equals("WINNER_END")) {
    OnlinePagesLog().Info("vote page: the winner's flash is over (voting %u)", static_cast<unsigned>(GetVotingId()));
    RaiseVotingEnded();
  }
}

void OL_BaseVotingSelectionController::OnNotify(IObject* source, int code, int value) {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session == nullptr || source != static_cast<IObject*>(session) || code != ONLINE::kNoteVoting) return;
  // A player who joined while the vote ran gets its state instead of its opening.
  if (value == ONLINE::VotingModule::kOpened || value == ONLINE::VotingModule::kLateJoinState) {
    // Candidates already in the list mean the page has its content, so a repeated opening must not
    // build it again.
    if (!m_Candidates.empty()) return;
    BuildContent();
    FillItems();
    RefreshVotes();
  } else if (value == ONLINE::VotingModule::kCounted) {
    RefreshVotes();
  } else if (value == ONLINE::VotingModule::kResults) {
    if (GetActiveStage() == nullptr) return;
    // The tied rows of an earlier result would otherwise stay in the highlight.
    m_Highlight.clear();
    CollectTiedCandidates(m_Highlight);
    UpdateWinner();
    WriteWinner();
    Widgets::DataView::IModel* view = GetView();
    Widgets::DataView::ModelCommitGuard commit(view);
    Widgets::DataView::IArrayModel* items = GetItems();
    const KIV::uint32 count = items != nullptr ? items->GetCount() : 0;
    // Every row is dimmed first and the tied ones are restored after, so the order matters: with
    // five rows and a tie between 1 and 3, rows 0, 2 and 4 stay at State_Dis.
    for (KIV::uint32 i = 0; i < count; ++i) SetVotingState(i, "State_Dis");
    for (KIV::uint8 position : m_Highlight) SetVotingState(position, "State_Default");
    OnlinePagesLog().Info("vote page: the results, %zu option(s) tied, the winner at row %u", m_Highlight.size(),
                          static_cast<unsigned>(m_WinnerPosition));
    StartHighlight();
  }
}

void OL_BaseVotingSelectionController::OnNotifyPointer(IObject* source, int code, const void* value) {
  (void)value;
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session == nullptr || source != static_cast<IObject*>(session) || code != ONLINE::kNotePlayerLost) return;
  // The lost player is not looked at; all counts are simply read again.
  RefreshVotes();
}
