/*
 * Drives a voting page from the session's voting module to the view's rows and on to the winner
 * animation. BuildContent collects candidates and sizes the rows, BindTemplate ties the template
 * to the page, and FillItems draws one candidate per row, so they run in that order. A candidate's
 * index in m_Candidates is also its row and its option position in the module. Once a winner is
 * set, StartHighlight works out where the highlight stops and each Tick moves it one step. The
 * ended event needs its node acquired beforehand.
 */
#include "screens/online/OL_BaseVotingController.h"

#include <algorithm>
#include <cstddef>

#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "flow/layers/LayerManager.h"
#include "genericlib/meta/DescribeClass.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/VotingModule.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_VotingControllerTemplate.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePages.h"

KIV::Metadata::Class* VotingEndedParam::GetMetadata() {
  using R = VotingEndedParam;
  // The property is described by its offset and size inside the struct, so listeners can read the
  // id from the untyped pointer that RaiseVotingEnded fires.
  return DescribeClass<R, 1>({"VotingEndedParam"}, [](ClassProperties& p) {
    p.Add<GInt>("m_VotingId", offsetof(R, m_VotingId), sizeof(R::m_VotingId));
  });
}

const ClassID& OL_BaseVotingController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseVotingController", OL_BaseController::StaticClassId());
  return id;
}

OL_BaseVotingController::OL_BaseVotingController(const ViewControllerCreationArgs& args) : OL_BaseController(args) {}

// Gives the event node back if a derived page acquired one; without one this does nothing.
OL_BaseVotingController::~OL_BaseVotingController() { ReleaseEndedNode(); }

// ---------------------------------------------------------------------------------------------------
// The session's voting

ONLINE::IVotingModule* OL_BaseVotingController::GetVotingModule() const {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  return session != nullptr ? session->Find<ONLINE::IVotingModule>() : nullptr;
}

KIV::uint32 OL_BaseVotingController::GetVotingId() {
  OL_VotingControllerTemplate* voting = GetTemplate();
  // Without a template the id is 0, and callers pass it on to the module like any other id.
  return voting != nullptr ? voting->GetVotingId() : 0;
}

ONLINE::IVotingModule* OL_BaseVotingController::GetActiveStage() const {
  ONLINE::IVotingModule* votes = GetVotingModule();
  // GetVotingId is not const because it goes through the virtual GetTemplate, so the const is cast
  // away just for that call.
  auto* self = const_cast<OL_BaseVotingController*>(this);
  return votes != nullptr && votes->HasStage(self->GetVotingId()) ? votes : nullptr;
}

void OL_BaseVotingController::CastVote(KIV::uint32 position) {
  if (ONLINE::IVotingModule* votes = GetActiveStage()) votes->CastVote(GetVotingId(), position);
}

// Appends to the list without clearing it, so the caller empties it first. With votes 2, 5, 5 the
// highest is 5 and positions 1 and 2 are added. With no running stage nothing is added.
void OL_BaseVotingController::CollectTiedCandidates(std::vector<KIV::uint8>& out) const {
  ONLINE::IVotingModule* votes = GetActiveStage();
  if (votes == nullptr) return;
  auto* self = const_cast<OL_BaseVotingController*>(this);
  const KIV::uint32 id = self->GetVotingId();
  // The module keeps at most 255 options, so every position fits the highlight's bytes.
  const KIV::uint32 count = std::min<KIV::uint32>(votes->GetOptionCount(id), 255);
  KIV::uint32 most = 0;
  // The maximum has to be known before the second pass can compare. If all counts are 0 the
  // maximum stays 0 and every position matches.
  for (KIV::uint32 i = 0; i < count; ++i) most = std::max(most, votes->GetVoteCount(id, i));
  for (KIV::uint32 i = 0; i < count; ++i) {
    if (votes->GetVoteCount(id, i) == most) out.push_back(static_cast<KIV::uint8>(i));
  }
}

void OL_BaseVotingController::UpdateWinner() {
  ONLINE::IVotingModule* votes = GetActiveStage();
  const KIV::uint32 value = votes != nullptr ? votes->GetWinningOption(GetVotingId()) : 0;
  KIV::uint32 position = kNoPosition;
  for (size_t i = 0; i < m_Candidates.size(); ++i) {
    // The loop does not stop at a match, so with the value listed twice the later position is
    // kept. A value that is not among the candidates leaves kNoPosition.
    if (m_Candidates[i] == value) position = static_cast<KIV::uint32>(i);
  }
  SetWinner(value, position);
}

// ---------------------------------------------------------------------------------------------------
// The data view

Widgets::DataView::IModel* OL_BaseVotingController::GetView() {
  OL_VotingControllerTemplate* voting = GetTemplate();
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  if (voting == nullptr || layers == nullptr) return nullptr;
  // The view is found through the template's content id, so nothing can be drawn before
  // GetTemplate returns one.
  return layers->FindSharedDataViewOf(voting->GetContentId());
}

Widgets::DataView::IArrayModel* OL_BaseVotingController::GetItems() {
  return Screens::FindArrayChild(GetView(), kContentData);
}

Widgets::DataView::IModel* OL_BaseVotingController::GetItem(KIV::uint32 position) {
  Widgets::DataView::IArrayModel* items = GetItems();
  if (items == nullptr || position >= items->GetCount()) return nullptr;
  return items->GetItem(position);
}

void OL_BaseVotingController::BuildContent() {
  // Candidates are collected even when the view has no rows to size. As collecting appends, a
  // second call on a filled list would double it.
  CollectCandidates();
  Widgets::DataView::IModel* view = GetView();
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, kContentData);
  if (items == nullptr || m_Candidates.empty()) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  items->Resize(static_cast<unsigned>(m_Candidates.size()));
}

void OL_BaseVotingController::BindTemplate() {
  OL_VotingControllerTemplate* voting = GetTemplate();
  if (voting == nullptr) return;
  // The owner is set before the view is looked up, so the template is bound even when there is no
  // view to fill.
  voting->SetOwner(this);
  Widgets::DataView::IModel* view = GetView();
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  voting->FillPage(view);
}

void OL_BaseVotingController::FillItems() {
  OL_VotingControllerTemplate* filler = GetFiller();
  Widgets::DataView::IModel* view = GetView();
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, kContentData);
  if (filler == nullptr || items == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // The row count may differ from the candidate count, for example when the resize was skipped;
  // the smaller of the two bounds the loop.
  const size_t count = std::min<size_t>(m_Candidates.size(), items->GetCount());
  for (size_t i = 0; i < count; ++i) filler->FillItem(items->GetItem(static_cast<unsigned>(i)), m_Candidates[i]);
}

void OL_BaseVotingController::RefreshVotes() {
  Widgets::DataView::IModel* view = GetView();
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, kContentData);
  if (!HasOnlineSession() || items == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // The logo depends on the lobby configuration and not on the vote, so it is written before the
  // stage is checked and appears without a running stage too.
  if (const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController())) {
    if (const DB::Category* category = DB::FindCategory(config->m_CategoryId)) {
      view->SetStringAt("ClassLogoImageName", category->m_Logo);
    }
  }
  ONLINE::IVotingModule* votes = GetActiveStage();
  if (votes == nullptr) return;
  const KIV::uint32 id = GetVotingId();
  const KIV::uint32 local = votes->GetLocalVote(id);
  // The index serves as both option position and row, so it must stay below both counts: 6 options
  // and 4 rows update 4 rows.
  const KIV::uint32 count = std::min<KIV::uint32>(votes->GetOptionCount(id), items->GetCount());
  for (KIV::uint32 i = 0; i < count; ++i) {
    Widgets::DataView::IModel* item = items->GetItem(i);
    if (item == nullptr) continue;
    Screens::SetValue(item, "IsVoted", i == local);
    Screens::SetValue(item, "Votes", static_cast<unsigned int>(votes->GetVoteCount(id, i)));
  }
}

void OL_BaseVotingController::WriteWinner() {
  Widgets::DataView::IModel* view = GetView();
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // With no winning position this writes kNoPosition, 4294967295, which matches no row.
  Screens::SetValue(view, "Winner", static_cast<unsigned int>(m_WinnerPosition));
}

void OL_BaseVotingController::SetVotingState(KIV::uint32 position, const char* state) {
  Widgets::DataView::IModel* item = GetItem(position);
  if (item == nullptr) return;
  item->SetStringAt("VotingState", KIV::TString<char>(state));
}

// ---------------------------------------------------------------------------------------------------
// The highlight

void OL_BaseVotingController::SendBehaviour(const char* action) {
  static const CObjectId request("SendBehaviourAction");
  ActionRequest sent = QueryDefaultProvider(request);
  if (!sent.IsValid()) {
    OnlinePagesLog().Warning("vote page: no view takes \"%s\"", action);
    return;
  }
  KIV::GVariant text;
  text.SetString(action);
  sent.AddArgument(text);
  sent.Send();
}

void OL_BaseVotingController::StartHighlight() {
  // With one entry or none there is nothing to run over, so the counter is skipped and the closing
  // animation starts at once.
  if (m_Highlight.size() < 2) {
    SendBehaviour("START_ANIMATION");
    return;
  }
  size_t stop = 0;
  for (size_t i = 0; i < m_Highlight.size(); ++i) {
    const KIV::uint8 position = m_Highlight[i];
    // The entry is a position in m_Candidates, checked before it is used as an index. If no entry
    // holds the winner, stop stays 0 and the run ends on the first entry.
    if (position < m_Candidates.size() && m_Candidates[position] == m_Winner) stop = i;
  }
  // Two full rounds plus the winner's offset. With entries 1, 2, 4 and the winner at 4, stop is 2
  // and the target 2 + 6 = 8; step 8 lights entry 8 % 3 = 2, the winner's.
  m_HighlightTarget = static_cast<KIV::uint32>(stop + 2 * m_Highlight.size());
  SendBehaviour("START_COUNTER");
}

void OL_BaseVotingController::Tick() {
  // The comparison is strict because the target step itself must still be shown. For a target of
  // 8, steps 0 to 8 light entries and the next tick ends the run, leaving the last entry
  // highlighted.
  if (m_TickCounter > m_HighlightTarget) {
    SendBehaviour("STOP_COUNTER");
    SendBehaviour("START_ANIMATION");
    return;
  }
  // An empty list would make the modulo below divide by zero.
  if (m_Highlight.empty()) return;
  Widgets::DataView::IModel* view = GetView();
  Widgets::DataView::ModelCommitGuard commit(view);
  const size_t length = m_Highlight.size();
  // The entry lit by the previous tick is reset first. Step 0 has no predecessor, and subtracting
  // 1 from the unsigned counter would wrap around.
  if (m_TickCounter > 0) SetVotingState(m_Highlight[(m_TickCounter - 1) % length], "State_Default");
  SetVotingState(m_Highlight[m_TickCounter % length], "State_Highlights");
  ++m_TickCounter;
}

void OL_BaseVotingController::AcquireEndedNode() {
  // Without a registry the node stays null, and RaiseVotingEnded then does nothing.
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->AssignNode(m_pEndedNode, kVotingEndedEvent);
}

void OL_BaseVotingController::ReleaseEndedNode() {
  if (m_pEndedNode == nullptr) return;
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->ReleaseNode(m_pEndedNode);
  // Clearing the pointer makes a repeated release harmless, such as the one from the destructor.
  m_pEndedNode = nullptr;
}

void OL_BaseVotingController::RaiseVotingEnded() {
  if (m_pEndedNode == nullptr) return;
  VotingEndedParam param;
  param.m_VotingId = static_cast<KIV::int32>(GetVotingId());
  m_pEndedNode->Fire(VotingEndedParam::GetMetadata(), &param);
}
