#pragma once
// HighlightsManager: the race's highlights. Detectors hand it scored events; it keeps at most 15,
// each tied to a replay marker, and settles events that cover the same moment (the higher score
// stays). In a race replayed to show highlights it plays the stored events as a looping reel: the
// cameras follow the event's vehicle, the replay jumps to its marker, the highlights camera set takes
// the event's camera, and "Race/Highlights/Changed" and "Race/Highlights/StartFade" announce each
// clip and its fade.
//
// One lives in the race's play manager, which enters it in the metadata registry under kRegistryName
// (the highlights screens read "Events" and "PlayHighlightCounter" there) and must remove that entry
// before the manager goes. The replay is the race's replay mode (the replay source), the cameras are
// reached through the race's camera access: without a replay source nothing is stored and the replay
// is not moved; without the camera access no camera moves.
#include "gamelib/play/HighlightEvent.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_BaseVehicle;
class ReplayModeLogic;

class HighlightsManager {
 public:
  static constexpr const char* kRegistryName = "Race.HighlightsManager";
  static constexpr int kCapacity = 15;
  static constexpr float kOverlapDistance = 100.0f;

  // Empty, with room for kCapacity events; holds the two event nodes.
  HighlightsManager();
  // Releases the event nodes; markers are left to the replay.
  ~HighlightsManager();
  HighlightsManager(const HighlightsManager&) = delete;
  HighlightsManager& operator=(const HighlightsManager&) = delete;

  // The race's replay mode sets itself here when it records highlights (null: none). It gives the
  // current frame, keeps the markers and makes the reel's jumps.
  void SetReplaySource(ReplayModeLogic* source) { m_pReplaySource = source; }
  ReplayModeLogic* GetReplaySource() const { return m_pReplaySource; }

  // Stores a detected event: refused when its marker would lie before the latest stored marker; a
  // full list gives way only to a strictly higher score (the overlapping event, else the lowest); an
  // overlapping event is replaced the same way; otherwise it is appended with a new marker. Whether
  // the event was stored.
  bool AddEvent(const HighlightEvent& event);
  // Replaces the stored event (an element of Events) by the new one when its score is strictly higher
  // and the replay keeps a marker for it; the new one goes to the end. Whether it was replaced.
  bool ReplaceEvent(const HighlightEvent& event, HighlightEvent* stored);
  // The lowest-scoring stored event that lasts past the race time and lies closer than the overlap
  // distance (the first of equal scores), or null; found tells whether there was one.
  HighlightEvent* FindOverlapping(float raceTime, float distance, bool& found);
  // The lowest-scoring stored event, the first of equals; null for an empty list.
  HighlightEvent* FindLowestScore();
  // The largest marker of the list, 0 when it is empty.
  KIV::int32 GetLastMarker() const;
  int CountMarkerUses(KIV::int32 frame) const;
  // The replay's current frame less the event's time offset, at least 1.
  KIV::int32 GetMarkerFrame(const HighlightEvent& event) const;
  // Conversions at the race's logic step; 0 without a current race or for a negative value.
  static KIV::int32 FramesFromSeconds(float seconds);
  static float SecondsFromFrames(KIV::int32 frames);
  // The time of the replay's current frame (0 without a replay source).
  float GetReplayTime() const;

  int GetEventCount() const { return Events.Count(); }
  // The event at the index, the last one past the end; null for an empty list.
  HighlightEvent* GetEvent(unsigned index);
  // Remove events of the list; the later ones move up in order. Pointers not into the list are
  // ignored, a range is cut to the list.
  void EraseEvent(const HighlightEvent* event);
  void EraseRange(const HighlightEvent* first, const HighlightEvent* end);
  // No events; the markers stay with the replay.
  void Clear() { Events.Clear(); }

  // The reel over the play manager's vehicles (indexed by the events' VehicleIndex_Target): the
  // start shows the first clip; each update ends the clip past its duration and shows the next,
  // announces the fade once, and restarts the reel after the last clip.
  void StartPlayback(const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles);
  void UpdatePlayback(const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles);
  // Raise "Race/Highlights/Changed" (fade not announced any more) and "Race/Highlights/StartFade".
  void ShowCurrent();
  void AnnounceFade();
  bool IsFadeAnnounced() const { return m_bFadeAnnounced; }

  // After the replay went back to the frame: the events stored after it go, and the markers only
  // they used are released.
  void DropEventsAfterFrame(KIV::int32 frame);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<HighlightEvent> Events;  // oldest first
  KIV::int32 PlayHighlightCounter = 0;         // index of the clip being played

 private:
  // The clip of the event: cameras, replay jump, highlights camera, announcement.
  void ShowClip(const HighlightEvent& event, const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles);
  // The index of an element of Events, -1 for any other pointer.
  int IndexOf(const HighlightEvent* event) const;

  ReplayModeLogic* m_pReplaySource = nullptr;  // not owned
  bool m_bFadeAnnounced = false;
  EventRegistry::EventNode* m_pStartFadeNode = nullptr;
  EventRegistry::EventNode* m_pChangedNode = nullptr;
};
