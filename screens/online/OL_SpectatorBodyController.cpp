/*
 * Shows a running race to a spectator as a table of riders and a map with moving dots, both fed by
 * the session's spectator tracker. OnEnter picks the riders, loads the map and fills the table;
 * Update then moves the dots every frame, while a new snapshot makes OnNotify reorder the rows.
 * m_Rows is the shared state: entry i is the rider in table row i, and the first m_RowCount
 * entries are valid. Choosing a row sets m_Followed, from which the row states and the singled-out
 * dot are drawn.
 */
#include "screens/online/OL_SpectatorBodyController.h"

#include <algorithm>
#include <cmath>
#include "kiv/core/LogContext.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/text/TextEntry.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SpectatorDataTrackerSessionModule.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePages.h"
#include "widgets/controls/Image.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/hud/TrackMapBehaviour.h"
#include "widgets/views/View.h"

namespace {

constexpr const char* kRowFollowed = "State_First";
constexpr const char* kRowOther = "State_InRace";

// Looked up again at each use instead of keeping the pointer, since a participant can leave the
// lobby while his row stays. Null without a lobby configuration, without a participants list or
// for an unknown id.
GameData::Participant* FindLobbyParticipant(CMacroController* macro, const ParticipantId& id) {
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(macro);
  return config != nullptr && config->m_pParticipants != nullptr ? config->m_pParticipants->FindParticipant(id)
                                                                   : nullptr;
}

void SetState(Widgets::DataView::IModel* element, const char* state) {
  if (element != nullptr) Screens::SetValue(element, "State", KIV::TString<char>(state));
}

}  // namespace

const ClassID& OL_SpectatorBodyController::StaticClassId() {
  // A function-local static is built on the first call, and the parent's id is built by the call
  // in its arguments, so the parent exists first whatever the initialisation order of the source
  // files.
  static const Screens::PageClassId id("OL_SpectatorBodyController", OL_BaseController::StaticClassId());
  return id;
}

OL_SpectatorBodyController::OL_SpectatorBodyController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
  m_ActivateHandler.Bind(this, &OL_SpectatorBodyController::OnActivateTable);
  m_ActivateHandler.Subscribe(kActivateTableEvent);
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemChanged, &OL_SpectatorBodyController::OnListChanged);
}

OL_SpectatorBodyController::~OL_SpectatorBodyController() {
  // The session is asked for again instead of being remembered, so one that ended before the page
  // is not touched.
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
  m_ActivateHandler.Leave();
  m_ListHandler.Leave();
}

ONLINE::ISpectatorDataTrackerSessionModule* OL_SpectatorBodyController::FindTracker() const {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  return session != nullptr ? session->Find<ONLINE::ISpectatorDataTrackerSessionModule>() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Entering

void OL_SpectatorBodyController::OnEnter() {
  // The order matters: FillTable needs the row count from FillRows, and its Commit also publishes
  // the map picture that LoadMap has set on the same view.
  FillRows();
  LoadMap();
  FillTable();
}

// Riders the lobby does not know are skipped without using up a row, so the limit counts rows
// kept, not riders looked at: with 14 riders of whom 2 are unknown, the other 12 all get a row.
// Without a tracker the table stays empty.
void OL_SpectatorBodyController::FillRows() {
  m_RowCount = 0;
  const ONLINE::ISpectatorDataTrackerSessionModule* tracker = FindTracker();
  if (tracker == nullptr) return;
  const KIV::CGrowableArray<ParticipantId>& riders = tracker->GetParticipants();
  for (int i = 0; i < riders.Count() && m_RowCount < static_cast<KIV::uint32>(kMaxRows); ++i) {
    const ParticipantId id(riders[i].GetKey());
    if (FindLobbyParticipant(GetMacroController(), id) != nullptr) m_Rows[m_RowCount++] = id;
  }
}

void OL_SpectatorBodyController::LoadMap() {
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  const DB::Track* track = config != nullptr ? DB::FindTrack(config->m_TrackId) : nullptr;
  if (track == nullptr) return;
  // A map file that does not load is only logged; the track's picture is still shown.
  if (!m_MapConfig.LoadIni(track->m_MapFile.c_str())) {
    OnlinePagesLog().Warning("spectator map: the track's map file \"%s\" does not load", track->m_MapFile.c_str());
  }
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId)) {
    Screens::SetValue(view, "MapImg", track->m_MapPicture);
  }
}

// On false the element is left untouched and keeps what it showed before. A participant with
// player data but no online name still gets his number, which counts from 1: row 0 shows 1.
bool OL_SpectatorBodyController::WriteRowName(Widgets::DataView::IModel* element, int row) const {
  const GameData::Participant* participant = FindLobbyParticipant(GetMacroController(), m_Rows[row]);
  const auto* data = participant != nullptr ? participant->FindAddOn<ONLINE::OLPlayerDataAddOn>() : nullptr;
  if (data == nullptr || GetOnlineSession() == nullptr || !data->GetPlayerData()) return false;
  if (const auto* info = participant->FindAddOn<GameData::BaseParticipantInfoAddOn>()) {
    if (const auto* named = dynamic_cast<const GameData::OLParticipantInfoAddOn*>(info)) {
      TextLib::TextEntry name = named->GetDisplayName();
      // The name came from the rider's peer.
      if (const char16_t* literal = name.GetText(nullptr)) name.SetLiteral(BoundOnlineName(literal).c_str());
      Screens::SetValue(element, "Name", name);
    }
  }
  Screens::SetValue(element, "Number", static_cast<unsigned>(row + 1));
  return true;
}

void OL_SpectatorBodyController::FillTable() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  if (view == nullptr) return;
  const unsigned rows = HasOnlineSession() ? m_RowCount : 0u;
  if (Widgets::DataView::IArrayModel* players = Screens::FindArrayChild(view, "Players")) {
    // Emptied first, so that no element carries values over from an earlier fill.
    players->Resize(0);
    players->Resize(rows);
    // Bounded by the array's own count as well, in case it did not grow to the size asked for.
    for (unsigned i = 0; i < rows && i < players->GetCount(); ++i) {
      Widgets::DataView::IModel* element = players->GetItem(i);
      WriteRowName(element, static_cast<int>(i));
      SetState(element, m_Rows[i] == m_Followed ? kRowFollowed : kRowOther);
    }
  }
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  Screens::SetValue(view, "NumPlayers", rows);
  Screens::SetValue(view, "MaxPlayers", config != nullptr ? static_cast<unsigned>(config->m_MaxPlayers) : 12u);
  view->Commit();
}

// ---------------------------------------------------------------------------------------------------
// Frames

void OL_SpectatorBodyController::Update(float frameTime) {
  (void)frameTime;
  MeasureMap();
  UpdateDots();
  // The row states are written here and not in ChooseRow, so several changes of the selection
  // within one frame cost one rewrite.
  if (m_bSelectionChanged != 0) {
    m_bSelectionChanged = 0;
    WriteRowStates();
  }
}

// Finds the size of a map texel on the page, once. It is tried each frame and at each snapshot
// until the widget has bounds; until then the scale stays at 1 on both axes.
void OL_SpectatorBodyController::MeasureMap() {
  if (m_bMapScaleKnown != 0) return;
  auto* view = dynamic_cast<Widgets::View*>(GetPageRequester());
  Widgets::UIElement* found = view != nullptr ? view->FindChildOfClass(kMapWidget, Widgets::BitmapClassId(), true) : nullptr;
  auto* map = dynamic_cast<Widgets::Bitmap*>(found);
  if (map == nullptr) return;
  ZRect bounds;
  map->GetBounds(&bounds);
  const float width = bounds.x1 - bounds.x0;
  const float height = bounds.y1 - bounds.y0;
  const auto textureWidth = static_cast<KIV::uint32>(m_MapConfig.TextureSize[0]);
  const auto textureHeight = static_cast<KIV::uint32>(m_MapConfig.TextureSize[1]);
  // Not placed yet (no bounds), or a map file with no texture size: measured on a later frame.
  if (!(width > 0.0f) || !(height > 0.0f) || textureWidth == 0 || textureHeight == 0) return;
  // A picture 512 units wide on the page from a texture 1024 wide gives a scale of 0.5. The axes
  // are kept apart because the picture may be stretched.
  m_fMapScale[0] = width / static_cast<float>(textureWidth);
  m_fMapScale[1] = height / static_cast<float>(textureHeight);
  m_bMapScaleKnown = 1;
}

// Point i of the view belongs to slot i of the oldest queued snapshot. The rider's place is
// blended between the first two samples of his track, and points beyond the slots in use are
// hidden, which hides all of them when the queue is empty.
void OL_SpectatorBodyController::UpdateDots() {
  const ONLINE::ISpectatorDataTrackerSessionModule* tracker = FindTracker();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  Widgets::DataView::IArrayModel* points = Screens::FindArrayChild(view, "Points");
  if (tracker == nullptr || points == nullptr) return;
  const ONLINE::SpectatorPlayback& playback = tracker->GetPlayback();
  // Clamped so that a dot stops at the second sample instead of running on past it.
  const float blend = std::clamp(playback.GetProgress(), 0.0f, 1.0f);
  const Widgets::TrackMapScale scale{m_fMapScale[0], m_fMapScale[1], 0.0f, 0.0f};
  unsigned written = 0;
  if (!playback.GetQueue().empty()) {
    const ONLINE::SpectatorPlayback::Snapshot& snapshot = playback.GetQueue().front();
    // The count in the snapshot is held to the array's size, so the loop cannot read past m_Slots.
    const int used = std::min(snapshot.m_Used, static_cast<int>(ONLINE::SpectatorPlayback::kSlots));
    for (int i = 0; i < used && written < points->GetCount(); ++i, ++written) {
      Widgets::DataView::IModel* point = points->GetItem(written);
      const ONLINE::SpectatorRiderKey& key = snapshot.m_Slots[i];
      auto track = playback.GetTracks().find(key);
      if (track == playback.GetTracks().end()) {
        // The point is hidden but still counted, which keeps the later points in step with their
        // slots.
        Screens::SetValue(point, "Visible", false);
        continue;
      }
      const auto& samples = track->second.m_Samples;
      bool hidden = false;
      float x = 0.0f;
      float z = 0.0f;
      if (!samples.empty()) {
        hidden = samples[0].m_FlagB != 0;
        x = samples[0].m_X;
        z = samples[0].m_Z;
        if (samples.size() > 1) {
          // With samples at 10 and 20 and a blend of 0.25 the dot stands at 12.5. A track with a
          // single sample leaves the dot standing on it.
          x += (samples[1].m_X - samples[0].m_X) * blend;
          z += (samples[1].m_Z - samples[0].m_Z) * blend;
        }
      }
      KIV::GVector2 position{0.0f, 0.0f};
      // A point the map cannot place (far outside the track, no number) is not drawn.
      const bool placed = Widgets::ProjectTrackMapPoint(m_MapConfig.Transform, scale, x, 0.0f, z, &position);
      // When the projection fails the old position stays in the model, unseen because the point is
      // hidden below.
      if (placed) Screens::SetValue(point, "Position", position);
      Screens::SetValue(point, "Visible", placed && !hidden);
      const bool followed = key.m_ParticipantId == m_Followed.GetKey();
      SetState(point, followed ? "State_Selected" : "State_Default");
    }
  }
  for (unsigned i = written; i < points->GetCount(); ++i) Screens::SetValue(points->GetItem(i), "Visible", false);
  view->Commit();
}

// Rewrites the states alone, leaving names and numbers as they are; used after the followed rider
// has changed.
void OL_SpectatorBodyController::WriteRowStates() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  Widgets::DataView::IArrayModel* players = Screens::FindArrayChild(view, "Players");
  if (players == nullptr) return;
  for (unsigned i = 0; i < m_RowCount && i < players->GetCount(); ++i) {
    SetState(players->GetItem(i), m_Rows[i] == m_Followed ? kRowFollowed : kRowOther);
  }
  view->Commit();
}

// ---------------------------------------------------------------------------------------------------
// The race order

void OL_SpectatorBodyController::ReorderRows() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  Widgets::DataView::IArrayModel* players = Screens::FindArrayChild(view, "Players");
  const ONLINE::ISpectatorDataTrackerSessionModule* tracker = FindTracker();
  int start = 0;
  int focus = 0;
  if (players == nullptr || tracker == nullptr || !Screens::ReadIntChild(view, "StartingIndex", start) ||
      !Screens::ReadIntChild(view, "FocusIndex", focus)) {
    return;
  }
  const ONLINE::SpectatorPlayback& playback = tracker->GetPlayback();
  if (playback.GetQueue().empty()) return;
  const ONLINE::SpectatorPlayback::Snapshot& snapshot = playback.GetQueue().front();
  const bool following = m_Followed != ParticipantId();
  const int rows = static_cast<int>(std::min<KIV::uint32>(m_RowCount, players->GetCount()));
  // The focus is stored relative to the first row shown: a start of 2 and a focus of 3 mean row 5.
  // The followed rider is taken to be on that row, and f tracks him through the swaps.
  const int focused = start + focus;
  int f = focused;
  const int used = std::min(snapshot.m_Used, static_cast<int>(ONLINE::SpectatorPlayback::kSlots));
  for (int i = 0; i < used && i < rows; ++i) {
    const ONLINE::SpectatorRiderKey& key = snapshot.m_Slots[i];
    // A rider without a track is not placed; the row at this index keeps its present rider unless
    // another swap moves him.
    if (playback.GetTracks().find(key) == playback.GetTracks().end()) continue;
    for (int j = 0; j < rows; ++j) {
      // A rider already on his row finds no other match, so nothing is swapped or rewritten for
      // him.
      if (j == i || m_Rows[j].GetKey() != key.m_ParticipantId) continue;
      std::swap(m_Rows[i], m_Rows[j]);
      WriteRowName(players->GetItem(static_cast<unsigned>(i)), i);
      WriteRowName(players->GetItem(static_cast<unsigned>(j)), j);
      // The swap rewrites names and numbers but not states, so the highlight is moved by hand when
      // the followed rider is one of the two. He may be the one moving up (j) or the one pushed
      // out of the way (i).
      if (following && j == f) {
        SetState(players->GetItem(static_cast<unsigned>(i)), kRowFollowed);
        SetState(players->GetItem(static_cast<unsigned>(j)), kRowOther);
        f = i;
      } else if (following && i == f) {
        SetState(players->GetItem(static_cast<unsigned>(j)), kRowFollowed);
        SetState(players->GetItem(static_cast<unsigned>(i)), kRowOther);
        f = j;
      }
      break;
    }
  }
  if (following && f != focused) {
    // The list scrolls only as far as it must. With a start of 2, a rider now on row 4 gets focus
    // 2 and the start stays 2; on row 1 the focus is held at 0 and the start becomes 1. From a
    // start of 0, row 11 gives focus 10 and start 1.
    const int newFocus = std::clamp(f - start, 0, kMaxFocusIndex);
    Screens::SetValue(view, "StartingIndex", f - newFocus);
    Screens::SetValue(view, "FocusIndex", newFocus);
  }
  view->Commit();
}

// ---------------------------------------------------------------------------------------------------
// Following a rider

void OL_SpectatorBodyController::ChooseRow(int row) {
  const ParticipantId candidate = Screens::IsRowOf(row, static_cast<int>(m_RowCount)) ? m_Rows[row] : ParticipantId();
  if (candidate == m_Followed) return;
  m_Followed = candidate;
  m_bSelectionChanged = 1;
}

void OL_SpectatorBodyController::OnActivateTable() {
  // Only the first activation picks the top row; coming back to the table later keeps the rider
  // chosen before.
  if (m_bTableActive != 0) return;
  m_bTableActive = 1;
  ChooseRow(0);
}

void OL_SpectatorBodyController::OnListChanged(Widgets::ListEventParam& event) {
  // Until the table has been activated its list events are ignored, so nobody is followed while
  // the spectator is still on the menu.
  if (m_bTableActive == 0 || !Screens::IsListEventFor(event.m_szName, kPlayersList)) return;
  ChooseRow(event.m_iItem);
}

// ---------------------------------------------------------------------------------------------------
// Actions and notifications

void OL_SpectatorBodyController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("GO_BACK")) {
    SendAction("GO_BACK_REQUEST");
    return;
  }
  // LEFT and RIGHT are renamed on their way up: OL_SpectatorMainController handles VIEW_LEFT and
  // VIEW_RIGHT, and its ActivateTableView raises the event that OnActivateTable is subscribed to.
  // Other actions are dropped.
  const char* view = name.Equals("LEFT") ? "VIEW_LEFT" : name.Equals("RIGHT") ? "VIEW_RIGHT" : nullptr;
  if (view == nullptr) return;
  KIV::GVariant zero;
  zero.SetInt(0);
  // The table's layer forwards the move to the page's root.
  ProcessAction(ActionName(view), zero, CObjectId());
}

void OL_SpectatorBodyController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  // Compared with the current session, so a late notification from an earlier one is ignored.
  if (source == nullptr || source != GetOnlineSession()) return;
  if (code == ONLINE::SpectatorDataTrackerSessionModule::kNoteSnapshot) {
    ReorderRows();
    MeasureMap();
  } else if (code == ONLINE::kNoteAllAgainInLobby) {
    SendAction("PROCEED");
  }
}
