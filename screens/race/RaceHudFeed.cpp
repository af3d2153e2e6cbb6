#include "screens/race/RaceHudFeed.h"

#include <cmath>

#include "career/CareerModuleInterfaces.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamelib/race/ParticipantId.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/controls/Label.h"
#include "widgets/dataview/IModel.h"
#include "widgets/hud/ValueBehaviours.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/racing/FormatTimeGapText.h"
#include "widgets/racing/CompositeSpeed.h"
#include "widgets/racing/GenericEvent.h"
#include "widgets/racing/Position.h"
#include "widgets/racing/RealTimeGap.h"
#include "widgets/views/View.h"

namespace {

const KIV::LogContext& HudFeedLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}

template <class T>
void HudFeedSet(Widgets::DataView::IModel* view, const char* path, const T& value) {
  view->SetValueAt<T>(path, &value);
}

// The race time at which that rider closed lap entry k; 0 when not closed (or out of the table).
float HudFeedLapEnd(const CAbsVehicleResults* results, int k) {
  if (results == nullptr || k < 0 || k >= 16) return 0.0f;
  const float t = results->m_LapEndRaceTime[k];
  return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

// The gap as the HUD writes it: "+1.234" behind the rider ahead, "-0.500" ahead of the one behind.
TextLib::TextEntry HudFeedGapText(bool known, float seconds) {
  TextLib::TextEntry entry;
  if (known) {
    FormatTimeGapText(entry, seconds, 3, false);
  } else {
    entry.SetLiteral(u"");
  }
  return entry;
}

Widgets::Racing::QueuedGenericEvent* HudFeedEventOf(Widgets::View* page) {
  return page != nullptr ? dynamic_cast<Widgets::Racing::QueuedGenericEvent*>(page->FindChild("HUD_holeshot", false))
                         : nullptr;
}

Widgets::Racing::QueuedGenericNotification* HudFeedNoticeOf(Widgets::View* page) {
  return page != nullptr ? dynamic_cast<Widgets::Racing::QueuedGenericNotification*>(page->FindChild("HUD_laps", false))
                         : nullptr;
}

// Which of the player's read-outs differ between two readings; all of them, as made, for a reader
// that holds none yet.
struct HudFeedChanges {
  bool laps = true;
  bool position = true;
  bool riders = true;
  bool lap = true;
  bool vehicle = true;
  bool participant = true;
  bool speedKmh = true;
  bool speed = true;
  bool progress = true;
  bool ahead = true;   // the gap to the rider ahead, or whether there is one
  bool behind = true;  // and to the rider behind
  bool Any() const {
    return laps || position || riders || lap || vehicle || participant || speedKmh || speed || progress || ahead ||
           behind;
  }
};

HudFeedChanges HudFeedChangesOf(const RaceHudFeed::Readout& r, const RaceHudFeed::Readout& w) {
  HudFeedChanges c;
  c.laps = r.laps != w.laps;
  c.position = r.position != w.position;
  c.riders = r.riders != w.riders;
  c.lap = r.lap != w.lap;
  c.vehicle = r.vehicle != w.vehicle;
  c.participant = !(r.participant == w.participant);
  c.speedKmh = r.speedKmh != w.speedKmh;
  c.speed = r.speed != w.speed;
  c.progress = r.progress != w.progress;
  c.ahead = r.hasAhead != w.hasAhead || r.gapAhead != w.gapAhead;
  c.behind = r.hasBehind != w.hasBehind || r.gapBehind != w.gapBehind;
  return c;
}

}  // namespace

// ---- queries

bool RaceHudQueries::IsSpecialOpponent(const CObjectId& participant) {
  return m_pCareerQueries != nullptr && m_pCareerQueries->IsSpecialOpponent(ParticipantId(participant));
}

bool RaceHudQueries::GetParticipantName(const CObjectId& participant, TextLib::TextEntry* out) {
  if (m_pParticipants == nullptr || out == nullptr) return false;
  // A player of an online race goes by the name he plays under, not by his rider's.
  if (const GameData::Participant* record = m_pParticipants->FindParticipant(ParticipantId(participant))) {
    if (const auto* info = record->FindAddOn<GameData::OLParticipantInfoAddOn>()) {
      *out = info->GetDisplayName();
      return true;
    }
  }
  const CObjectId rider = m_pParticipants->GetRiderId(ParticipantId(participant));
  DB::IPilot* pilot = GameData::FindPilot(rider);
  if (pilot == nullptr) return false;
  *out = pilot->GetCompleteName();
  return true;
}

bool RaceHudQueries::GetTrackMapRotation(float* degrees) {
  CAbsRace* race = GetCurrentRace();
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  const DB::Track* track = settings != nullptr ? DB::FindTrack(settings->Track) : nullptr;
  if (track == nullptr || degrees == nullptr || !std::isfinite(track->m_Rotation)) return false;
  *degrees = track->m_Rotation;
  return true;
}

// ---- feed

const TextLib::TextEntry& RaceHudFeed::NumberText::Of(int value) {
  if (!m_Text.has_value() || value != m_iValue) {
    m_Text.emplace();
    m_Text->SetInt(value, 0);
    m_iValue = value;
  }
  return *m_Text;
}

RaceHudFeed::RaceHudFeed(const char* pageName) : m_oPageId(pageName != nullptr ? pageName : "") {
  m_HoleShotHandler.Bind(this, &RaceHudFeed::OnHoleShot);
  m_HoleShotHandler.Subscribe("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata());
}

RaceHudFeed::~RaceHudFeed() {
  m_HoleShotHandler.Leave();
  // Without a last word from the owner the page may be gone: its widgets are not touched.
  Unlink(nullptr);
}

void RaceHudFeed::OnViewDestroyed(Widgets::View* view) {
  if (view == m_pLinkedPage) Unlink(nullptr);
  if (view == m_pShownPage) m_pShownPage = nullptr;
}

bool RaceHudFeed::IsLinked(const Widgets::View* page, const Widgets::Racing::QueuedGenericEvent* event,
                           const Widgets::Racing::QueuedGenericNotification* notice) const {
  return page == m_pLinkedPage && event == m_pEvent && notice == m_pNotice &&
         (event == nullptr || event->GetQueue() == &m_Queue) && (notice == nullptr || notice->GetQueue() == &m_Queue);
}

void RaceHudFeed::Unlink(Widgets::View* page) {
  // The linked page is watched: once it goes it is linked no more, so a page made again where it
  // was is not taken for it and the freed widgets are not reached.
  if (page != nullptr && page == m_pLinkedPage) {
    // The page stays: its messages end and its slots are free again.
    m_Queue.Clear();
    if (m_pEvent != nullptr) m_pEvent->SetQueue(nullptr);
    if (m_pNotice != nullptr) m_pNotice->SetQueue(nullptr);
  }
  // The elements belong to the widgets: what is left is forgotten without calling it.
  m_Queue.Forget();
  m_pEvent = nullptr;
  m_pNotice = nullptr;
  m_pLinkedPage = nullptr;
  m_pLastShown = nullptr;
}

void RaceHudFeed::Link(Widgets::View* page) {
  // The widgets are looked up afresh: a page made again may sit where the old one was, but its
  // widgets are not linked to this queue yet.
  auto* event = HudFeedEventOf(page);
  auto* notice = HudFeedNoticeOf(page);
  if (IsLinked(page, event, notice)) return;
  // The old page went (its widgets with it) or another took its place: its elements are gone.
  m_Queue.Forget();
  m_pLastShown = nullptr;
  m_pLinkedPage = page;
  m_pEvent = event;
  m_pNotice = notice;
  if (page == nullptr) return;
  // The event comes before a notice waiting with it; each stays up for its clip's message.
  if (m_pEvent != nullptr) {
    m_pEvent->SetQueue(&m_Queue);
    m_pEvent->SetPriority(10);
    m_pEvent->SetDuration(kMessageSeconds);
    if (m_pEvent->GetCount() <= 0) m_pEvent->Init(kMessageSlots);
  }
  if (m_pNotice != nullptr) {
    m_pNotice->SetQueue(&m_Queue);
    m_pNotice->SetPriority(1);
    m_pNotice->SetDuration(kMessageSeconds);
    if (m_pNotice->GetCount() <= 0) m_pNotice->Init(kMessageSlots);
  }
  HudFeedLog().Info("messages linked (event %d, notice %d)", m_pEvent != nullptr ? 1 : 0, m_pNotice != nullptr ? 1 : 0);
}

void RaceHudFeed::OnHoleShot(CAbsRace::VehicleEventParams& params) { m_iHoleShotVehicle = params.m_iVehicleIndex; }

void RaceHudFeed::QueueNotice(const char* key) {
  if (m_pNotice == nullptr) return;
  Widgets::Racing::GenericNotification::GenericNotificationInfo info;
  info.text.SetKeyName(key, 0);
  m_pNotice->ShowInfo(&info);
  HudFeedLog().Info("message queued: %s", key);
}

void RaceHudFeed::QueueEvent(const char* titleKey, const CZL_BaseVehicle* rider) {
  if (m_pEvent == nullptr || rider == nullptr) return;
  Widgets::Racing::GenericEvent::GenericEventInfo info;
  info.title.SetKeyName(titleKey, 0);
  TextLib::TextEntry name;
  if (Widgets::Hud::IHudQueryAccess* access = Widgets::Hud::GetHudQueryAccess()) {
    if (!access->GetParticipantName(rider->GetParticipantObjId(), &name)) Widgets::Hud::GetPilotName(*rider, &name);
  } else {
    Widgets::Hud::GetPilotName(*rider, &name);
  }
  info.name.Assign(name);
  m_pEvent->ShowInfo(&info);
  HudFeedLog().Info("message queued: %s (vehicle %d)", titleKey, rider->GetIndex());
}

void RaceHudFeed::ReadRace(float frameTime, CAbsRace* race, CZL_BaseVehicle* player) {
  if (race != m_pRace) {
    // Another race: its own start, its own messages.
    m_pRace = race;
    m_Readout = Readout{};
    m_bLastLapShown = false;
    m_fLastDistance = -1.0f;
  }
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr) {
    m_iHoleShotVehicle = -1;
    return;
  }
  if (m_iHoleShotVehicle >= 0) {
    if (!race->Replay) QueueEvent("HUD_HOLESHOT", manager->GetItem(m_iHoleShotVehicle));
    m_iHoleShotVehicle = -1;
  }
  CAbsVehicleResults* own = player != nullptr ? player->GetPlayResults() : nullptr;
  if (own == nullptr) return;
  // Once the player is over the line his HUD keeps his finish: the race may reset its records
  // before it goes.
  if (m_Readout.finished) return;

  Readout r;
  r.vehicle = player->GetIndex();
  r.participant = player->GetParticipantObjId();
  r.riders = manager->GetVehicleCount();
  r.position = own->iPos >= 0 ? own->iPos + 1 : 0;
  r.laps = race->CurrentFinishLap > 0 ? race->CurrentFinishLap : 0;
  r.lap = own->iLap + 1;
  if (r.laps > 0 && r.lap > r.laps) r.lap = r.laps;
  r.finished = own->bFinish || own->m_bFinishedOnTrack;

  // The gaps at the last line the player crossed: the race times there of the riders one place
  // ahead and one behind (a rider behind who has not reached that line yet shows nothing).
  const int k = own->iLap - 1;
  const float mine = HudFeedLapEnd(own, k);
  if (mine > 0.0f) {
    const int place = own->iPos;
    CZL_BaseVehicle* ahead = place > 0 ? manager->GetItem(manager->GetVehicleAtPlace(place - 1)) : nullptr;
    CZL_BaseVehicle* behind = place + 1 < r.riders ? manager->GetItem(manager->GetVehicleAtPlace(place + 1)) : nullptr;
    const float aheadTime = HudFeedLapEnd(ahead != nullptr ? ahead->GetPlayResults() : nullptr, k);
    const float behindTime = HudFeedLapEnd(behind != nullptr ? behind->GetPlayResults() : nullptr, k);
    if (aheadTime > 0.0f && aheadTime <= mine) {
      r.hasAhead = true;
      r.gapAhead = mine - aheadTime;
    }
    if (behindTime > 0.0f && behindTime >= mine) {
      r.hasBehind = true;
      r.gapBehind = behindTime - mine;
    }
  }

  // The speed along the track, from the distance run over the frame; kept through a still frame.
  const float distance = own->fDistanceRun;
  r.speedKmh = m_Readout.speedKmh;
  r.speed = m_Readout.speed;
  if (std::isfinite(distance) && frameTime > 0.0f && !race->Pause) {
    if (m_fLastDistance >= 0.0f) {
      const float metres = (distance - m_fLastDistance) / frameTime;
      r.speed = std::isfinite(metres) && metres > 0.0f ? metres : 0.0f;
      const float kmh = r.speed * 3.6f;
      r.speedKmh = kmh > 0.0f && kmh < 100000.0f ? static_cast<int>(kmh + 0.5f) : 0;
      if (r.speedKmh == 0) r.speed = 0.0f;
    }
    m_fLastDistance = distance;
  }
  if (r.finished) {
    r.speedKmh = 0;
    r.speed = 0.0f;
  }
  // The share of the race run: the distance covered over that and what is left to the finish.
  const float total = distance + own->fRealDistanceFromEnd;
  r.progress = r.finished ? 1.0f : 0.0f;
  if (!r.finished && std::isfinite(total) && total > 0.0f && distance > 0.0f) {
    r.progress = distance < total ? distance / total : 1.0f;
  }

  // The notices: the last lap as the player starts it, the finish once.
  if (!race->Replay) {
    if (!m_bLastLapShown && r.laps > 1 && own->iLap + 1 == r.laps && !r.finished) {
      m_bLastLapShown = true;
      QueueNotice("HUD_LAST_LAP");
    }
    if (r.finished && !m_Readout.finished && m_Readout.riders > 0) {
      HudFeedLog().Info("player (vehicle %d) finished: position %d/%d, lap %d/%d", player->GetIndex(), r.position,
                        r.riders, r.lap, r.laps);
      QueueEvent("HUD_FINISHED", player);
    }
  }
  m_Readout = r;
}

void RaceHudFeed::Write(Widgets::DataView::IModel* view) {
  if (view == nullptr) return;
  const Readout& r = m_Readout;
  const HudFeedChanges news = HudFeedChangesOf(r, m_Written);
  // Another view (the page's layer made it again) holds none of the read-outs yet. Its serial tells
  // it apart even where it took the old one's address.
  const bool fresh = !m_bWritten || view->GetSerial() != m_iWrittenSerial;
  const HudFeedChanges c = fresh ? HudFeedChanges{} : news;
  if (!c.Any()) return;
  if (c.laps) {
    // The lap counter clamps its lap to the race's laps: those arrive first.
    Widgets::DataView::ModelCommitGuard laps(view);
    HudFeedSet(view, "NumLaps", r.laps);
  }
  // Only the read-outs that changed are written, but for the speedometer's speed: it shows that in
  // a unit the options set without redrawing, so it gets the speed on every frame written.
  Widgets::DataView::ModelCommitGuard commit(view);
  if (c.position) HudFeedSet(view, "Position", m_PositionText.Of(r.position));
  if (c.riders) HudFeedSet(view, "NumRiders", m_RidersText.Of(r.riders));
  // The lap counter clamps to the laps it holds when it takes the lap: new laps send the lap again.
  if (c.lap || c.laps) HudFeedSet(view, "CurrentLap", r.lap);
  if (c.vehicle) HudFeedSet(view, "PlayerVehicle", r.vehicle);
  if (c.participant) HudFeedSet(view, "PlayerParticipant", r.participant);
  if (c.speedKmh) HudFeedSet(view, "Speed", m_SpeedText.Of(r.speedKmh));
  HudFeedSet(view, "PlayerSpeed", r.speed);
  if (c.progress) HudFeedSet(view, "RaceProgress", r.progress);
  if (c.ahead) HudFeedSet(view, "GapAhead", HudFeedGapText(r.hasAhead, r.gapAhead));
  if (c.behind) HudFeedSet(view, "GapBehind", HudFeedGapText(r.hasBehind, -r.gapBehind));
  // The log follows the race, not the views: a view made again is no news.
  if (!m_bWritten || news.position || news.lap || news.ahead) {
    HudFeedLog().Info("position %d/%d lap %d/%d gap ahead %s%.3f behind %s%.3f", r.position, r.riders, r.lap, r.laps,
                      r.hasAhead ? "+" : "none ", r.hasAhead ? r.gapAhead : 0.0f, r.hasBehind ? "-" : "none ",
                      r.hasBehind ? r.gapBehind : 0.0f);
  }
  m_Written = r;
  m_bWritten = true;
  m_iWrittenSerial = view->GetSerial();
}

void RaceHudFeed::WritePage(Widgets::View* page) {
  if (page == nullptr) return;
  const Readout& r = m_Readout;
  const bool finish = r.finished != m_Shown.finished;
  // A page other than the one shown holds none of the texts yet.
  const HudFeedChanges c = page != m_pShownPage ? HudFeedChanges{} : HudFeedChangesOf(r, m_Shown);
  m_pShownPage = page;
  if (!c.Any() && !finish) return;
  // A widget is looked up only for a text of its own that changes: most frames change none.
  auto* position = (c.position || c.riders)
                       ? dynamic_cast<Widgets::Racing::Position*>(page->FindChild("HUD_position", false))
                       : nullptr;
  if (position != nullptr) {
    if (c.position) position->GetYourPosition().SetTextEntry(m_PositionText.Of(r.position));
    if (c.riders) position->GetPositionOf().SetTextEntry(m_RidersText.Of(r.riders));
  }
  if (c.speedKmh) {
    if (auto* speed = dynamic_cast<Widgets::Racing::CompositeSpeed*>(page->FindChild("HUD_speed", false))) {
      speed->GetSpeed().SetTextEntry(m_SpeedText.Of(r.speedKmh));
    }
  }
  // The speedometer follows the data view's speed by its binding: once a lap what it shows.
  if (c.lap || finish) {
    auto* meter = dynamic_cast<Widgets::Label*>(page->FindChild("HUD_speedometer", false));
    Widgets::SpeedBehaviour* reading = nullptr;
    for (int i = 0; meter != nullptr && i < meter->GetBehaviourCount() && reading == nullptr; ++i) {
      reading = dynamic_cast<Widgets::SpeedBehaviour*>(meter->GetBehaviourEntry(i).behaviour);
    }
    if (meter != nullptr && reading != nullptr) {
      char shown[32] = "";
      const char16_t* text = meter->GetText().GetText(nullptr);
      for (int i = 0; text != nullptr && text[i] != 0 && i < 31; ++i) {
        shown[i] = text[i] < 128 ? static_cast<char>(text[i]) : '?';
        shown[i + 1] = '\0';
      }
      HudFeedLog().Info("speedometer at lap %d: \"%s\" %s for %.3f m/s", r.lap, shown,
                        reading->GetIsKmh() ? "km/h" : "mph", reading->GetValue());
    }
  }
  auto* gap = (c.ahead || c.behind) ? dynamic_cast<Widgets::Racing::RealTimeGap*>(page->FindChild("HUD_gap", false))
                                    : nullptr;
  if (gap != nullptr) {
    if (c.ahead) gap->GetBefore().SetTextEntry(HudFeedGapText(r.hasAhead, r.gapAhead));
    if (c.behind) gap->GetAfter().SetTextEntry(HudFeedGapText(r.hasBehind, -r.gapBehind));
  }
  m_Shown = r;
}

void RaceHudFeed::CountShown() {
  const Widgets::TimedPriorityQueueElement* shown = m_Queue.GetShown();
  if (shown != nullptr && shown != m_pLastShown) {
    ++m_iShown;
    bool event = false;
    for (int i = 0; m_pEvent != nullptr && i < m_pEvent->GetCount(); ++i) event = event || m_pEvent->GetElement(i) == shown;
    HudFeedLog().Info("message shown: %s", event ? "event" : "notice");
  }
  m_pLastShown = shown;
}

void RaceHudFeed::Update(float frameTime, CAbsRace* race, CZL_BaseVehicle* player, Widgets::DataView::IModel* view,
                         Widgets::View* page) {
  // The page is watched so that one made again where it was is not taken for it. Only the page
  // given is watched, so a frame with another page or none leaves none shown, whatever the race.
  if (page != nullptr) m_PageLife.Subscribe(&page->GetLifeTimePublisher());
  if (page != m_pShownPage) m_pShownPage = nullptr;
  Link(page);
  ReadRace(frameTime, race, player);
  // Without a race and its player the read-outs keep what they last showed.
  if (m_Readout.riders > 0) {
    Write(view);
    WritePage(page);
  }
  // Messages run down only while the race runs.
  if (race != nullptr && race->Pause) return;
  if (race != nullptr && race->Replay) {
    if (m_Queue.GetShown() != nullptr || m_Queue.GetWaitingCount() > 0) m_Queue.Clear();
    return;
  }
  m_Queue.Update(frameTime);
  CountShown();
}
