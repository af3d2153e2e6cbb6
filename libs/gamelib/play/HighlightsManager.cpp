/*
 * Keeps a bounded list of highlight events tied to replay markers and plays them as a repeating
 * reel. AddEvent either appends an event or lets it replace a weaker one, and needs a replay
 * source and a current race to store anything. Stored events are appended with the current replay
 * frame, so while frames advance the list is ordered by FrameId, which DropEventsAfterFrame relies
 * on to cut off the tail. During playback, UpdatePlayback compares the replay time with the
 * current clip, moves on through ShowClip, and fires the changed and fade nodes.
 */
#include "gamelib/play/HighlightsManager.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "genericlib/meta/DescribeClass.h"
#include "replay/ReplayModeLogic.h"

namespace {

constexpr const char* kStartFadePath = "Race/Highlights/StartFade";
constexpr const char* kChangedPath = "Race/Highlights/Changed";
// Above any score the detectors give, so that the first overlapping event is taken.
constexpr KIV::int32 kScoreSentinel = 9999999;

}  // namespace

HighlightsManager::HighlightsManager() {
  // AddEvent replaces instead of appending once kCapacity is reached, so the list does not outgrow
  // this reservation.
  Events.Reserve(kCapacity);
  EventRegistry* events = EventRegistry::GetInstance();
  events->AssignNode(m_pChangedNode, kChangedPath);
  events->AssignNode(m_pStartFadeNode, kStartFadePath);
}

HighlightsManager::~HighlightsManager() {
  EventRegistry* events = EventRegistry::GetInstance();
  events->AssignNode(m_pStartFadeNode, nullptr);
  events->AssignNode(m_pChangedNode, nullptr);
}

bool HighlightsManager::AddEvent(const HighlightEvent& event) {
  const KIV::int32 markerFrame = GetMarkerFrame(event);
  // Markers may not go backwards: an event whose marker would lie before the latest stored one is
  // refused. An equal marker is allowed, so events can share one.
  if (markerFrame < GetLastMarker()) return false;

  bool found = false;
  HighlightEvent* overlapping = FindOverlapping(event.EventRaceTime, event.DistanceFromEnd, found);
  // A full list gives up the overlapping event if there is one, otherwise its weakest. Either way
  // the new event must score higher, or it is refused.
  if (Events.Count() >= kCapacity) return ReplaceEvent(event, found ? overlapping : FindLowestScore());
  if (found) return ReplaceEvent(event, overlapping);

  if (m_pReplaySource == nullptr || GetCurrentRace() == nullptr) return false;
  HighlightEvent stored = event;
  stored.FrameId = static_cast<KIV::int32>(m_pReplaySource->GetCurrentFrame());
  stored.MarkerId = m_pReplaySource->AddHighlightMarker(markerFrame);
  stored.StartTime = SecondsFromFrames(stored.MarkerId);
  // Zero or less means the replay gave no marker, and the event is not stored.
  if (stored.MarkerId <= 0) return false;
  return Events.PushBack(stored);
}

// Leaves the list unchanged when it returns false before the erase. A null stored event has no
// index and is refused by the first test.
bool HighlightsManager::ReplaceEvent(const HighlightEvent& event, HighlightEvent* stored) {
  const int index = IndexOf(stored);
  if (index < 0) return false;
  // On equal scores the older event stays.
  if (stored->Score >= event.Score) return false;
  if (m_pReplaySource == nullptr || GetCurrentRace() == nullptr) return false;

  const KIV::int32 now = static_cast<KIV::int32>(m_pReplaySource->GetCurrentFrame());
  const KIV::int32 marker = m_pReplaySource->AddHighlightMarker(GetMarkerFrame(event));
  if (marker <= 0) return false;
  // The old marker is removed only if no other event uses it and the replay did not return that
  // same frame for the new event. Otherwise a marker still in use would disappear.
  if (CountMarkerUses(stored->MarkerId) == 1 && marker != stored->MarkerId) {
    m_pReplaySource->RemoveHighlightMarker(stored->MarkerId);
  }

  HighlightEvent replacement = event;
  replacement.FrameId = now;
  replacement.MarkerId = marker;
  replacement.StartTime = SecondsFromFrames(marker);
  // Erasing and appending, not overwriting in place, keeps the list in FrameId order. The stored
  // pointer must not be used after this.
  Events.EraseAt(index);
  return Events.PushBack(replacement);
}

// Returns the weakest overlapping event, the first one on equal scores. Events overlap when their
// times differ by less than the stored event's duration and their distances by less than
// kOverlapDistance. With a stored duration of 6 and time 50, a new event at 55 passes the time
// test and one at 56 does not.
HighlightEvent* HighlightsManager::FindOverlapping(float raceTime, float distance, bool& found) {
  HighlightEvent* result = nullptr;
  KIV::int32 best = kScoreSentinel;
  for (HighlightEvent& e : Events) {
    if (e.Score < best && e.Duration > std::fabs(e.EventRaceTime - raceTime) &&
        std::fabs(e.DistanceFromEnd - distance) < kOverlapDistance) {
      result = &e;
      best = e.Score;
    }
  }
  found = result != nullptr;
  return result;
}

HighlightEvent* HighlightsManager::FindLowestScore() {
  HighlightEvent* lowest = nullptr;
  for (HighlightEvent& e : Events) {
    if (lowest == nullptr || e.Score < lowest->Score) lowest = &e;
  }
  return lowest;
}

KIV::int32 HighlightsManager::GetLastMarker() const {
  KIV::int32 last = 0;
  for (const HighlightEvent& e : Events) {
    if (e.MarkerId > last) last = e.MarkerId;
  }
  return last;
}

int HighlightsManager::CountMarkerUses(KIV::int32 frame) const {
  int uses = 0;
  for (const HighlightEvent& e : Events) uses += e.MarkerId == frame ? 1 : 0;
  return uses;
}

// Steps back from the current frame by the event's offset. At frame 1000, with a logic period of
// 0.02 and an offset of 2 seconds, that is 100 frames back, so 900. The smallest result is 1
// because values of 0 and below mean failure for markers.
KIV::int32 HighlightsManager::GetMarkerFrame(const HighlightEvent& event) const {
  // The wide type keeps a large unsigned frame number from turning negative.
  const KIV::int64 current = m_pReplaySource != nullptr ? m_pReplaySource->GetCurrentFrame() : 0;
  const KIV::int64 frame = current - FramesFromSeconds(event.TimeOffset);
  if (frame <= 0) return 1;
  return frame > std::numeric_limits<KIV::int32>::max() ? std::numeric_limits<KIV::int32>::max()
                                                        : static_cast<KIV::int32>(frame);
}

KIV::int32 HighlightsManager::FramesFromSeconds(float seconds) {
  const float step = GetLogicPeriod();
  // Written as negated comparisons so that a NaN also gives 0. A negative offset gives 0 too, so a
  // marker is not placed after the current frame.
  if (GetCurrentRace() == nullptr || !(seconds >= 0.0f) || !(step > 0.0f)) return 0;
  const float frames = (1.0f / step) * seconds;
  // A time from data too large for a frame number stops at the largest one.
  if (!(frames < 2147483648.0f)) return std::numeric_limits<KIV::int32>::max();
  return static_cast<KIV::int32>(frames);
}

float HighlightsManager::SecondsFromFrames(KIV::int32 frames) {
  if (GetCurrentRace() == nullptr || frames < 0) return 0.0f;
  return static_cast<float>(frames) * GetLogicPeriod();
}

float HighlightsManager::GetReplayTime() const {
  if (m_pReplaySource == nullptr) return 0.0f;
  const KIV::uint32 frame = m_pReplaySource->GetCurrentFrame();
  return SecondsFromFrames(frame > static_cast<KIV::uint32>(std::numeric_limits<KIV::int32>::max())
                               ? std::numeric_limits<KIV::int32>::max()
                               : static_cast<KIV::int32>(frame));
}

// An index past the end returns the last event: with three events, index 7 gives the third. Only
// an empty list gives null.
HighlightEvent* HighlightsManager::GetEvent(unsigned index) {
  if (Events.IsEmpty()) return nullptr;
  const unsigned last = static_cast<unsigned>(Events.Count() - 1);
  return &Events[static_cast<int>(index < last ? index : last)];
}

// Compares addresses, not contents, so a copy of a stored event is not found.
int HighlightsManager::IndexOf(const HighlightEvent* event) const {
  for (int i = 0; i < Events.Count(); ++i) {
    if (&Events[i] == event) return i;
  }
  return -1;
}

void HighlightsManager::EraseEvent(const HighlightEvent* event) {
  const int index = IndexOf(event);
  if (index >= 0) Events.EraseAt(index);
}

// Removes from first up to, but not including, end. A pointer that is not in the list, or a
// reversed range, removes nothing.
void HighlightsManager::EraseRange(const HighlightEvent* first, const HighlightEvent* end) {
  const int from = IndexOf(first);
  if (from < 0) return;
  const int to = end == Events.end() ? Events.Count() : IndexOf(end);
  if (to < from) return;
  // The index stays at from because the following event moves into the freed place.
  for (int i = from; i < to; ++i) Events.EraseAt(from);
}

void HighlightsManager::ShowClip(const HighlightEvent& event, const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles) {
  CAbsRace* race = GetCurrentRace();
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  const int target = event.VehicleIndex_Target;
  // A target outside the vehicle list leaves the cameras where they are.
  CZL_BaseVehicle* vehicle = target >= 0 && target < vehicles.Count() ? vehicles[target] : nullptr;
  if (cameras != nullptr && race != nullptr && vehicle != nullptr) cameras->FollowVehicle(*race, *vehicle, true);
  if (m_pReplaySource != nullptr) m_pReplaySource->JumpToFrame(event.MarkerId);
  if (cameras != nullptr && race != nullptr) cameras->SetNextHighlightsCamera(*race, event.CameraName);
  ShowCurrent();
}

void HighlightsManager::StartPlayback(const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles) {
  // Reset before the tests, so an empty list leaves the counter at the start.
  PlayHighlightCounter = 0;
  if (GetCurrentRace() == nullptr || Events.IsEmpty()) return;
  ShowClip(Events[0], vehicles);
}

void HighlightsManager::UpdatePlayback(const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles) {
  int i = PlayHighlightCounter;
  // The counter is a reflected property: one set from outside the list restarts the reel too.
  if (i < 0 || i >= Events.Count()) {
    StartPlayback(vehicles);
    return;
  }
  const float time = GetReplayTime();
  const HighlightEvent& current = Events[i];
  // StartTime comes from the marker frame, so it is on the same clock as the replay time. For a
  // clip starting at 40 with duration 6 and fade time 5, the fade is announced after 45 and the
  // next clip shown after 46.
  if (time > current.StartTime + current.Duration) {
    PlayHighlightCounter = ++i;
    // After the last clip the counter equals the event count, and the next call restarts the reel.
    if (i < Events.Count()) ShowClip(Events[i], vehicles);
  } else if (!m_bFadeAnnounced && time > current.StartTime + current.FadeTime) {
    AnnounceFade();
  }
}

void HighlightsManager::ShowCurrent() {
  // Cleared for each clip, so that each can announce its own fade once.
  m_bFadeAnnounced = false;
  if (m_pChangedNode != nullptr) m_pChangedNode->Fire(nullptr, nullptr);
}

void HighlightsManager::AnnounceFade() {
  m_bFadeAnnounced = true;
  if (m_pStartFadeNode != nullptr) m_pStartFadeNode->Fire(nullptr, nullptr);
}

void HighlightsManager::DropEventsAfterFrame(KIV::int32 frame) {
  int first = 0;
  while (first < Events.Count() && Events[first].FrameId <= frame) ++first;
  // Also guards the last line, where Events[first] has to exist.
  if (first == Events.Count()) return;
  if (m_pReplaySource != nullptr) {
    for (int i = first; i < Events.Count(); ++i) {
      const KIV::int32 marker = Events[i].MarkerId;
      // Only markers before the given frame are removed here.
      if (marker >= frame) continue;
      // A marker that an event kept before the cut shares stays with the replay.
      bool kept = false;
      for (int k = 0; k < first && !kept; ++k) kept = Events[k].MarkerId == marker;
      if (!kept) m_pReplaySource->RemoveHighlightMarker(marker);
    }
  }
  // Runs last, because the loop above still reads the markers of the events being dropped.
  EraseRange(&Events[first], Events.end());
}

// The manager keeps private members; g++ gives its member offsets all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* HighlightsManager::GetMetadata() {
  using M = HighlightsManager;
  return DescribeClass<M, 2, kNotCreatable>({"HighlightsManager"}, [](ClassProperties& p) {
    p.AddArray<HighlightEvent>("Events", offsetof(M, Events), sizeof(M::Events));
    p.Add<GInt>("PlayHighlightCounter", offsetof(M, PlayHighlightCounter), sizeof(GInt));
  });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedHighlightsManagerClasses[];
const KIV::Metadata::Class* const g_forcedHighlightsManagerClasses[] = {
    HighlightsManager::GetMetadata()};

#pragma GCC diagnostic pop
