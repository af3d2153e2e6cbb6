#pragma once
// What both kinds of highlight detector (polling and event-driven) take from their detector record:
// the moment's score and the event's type, window, score and camera. A record is any class with the
// detectors' fields (EventTypeID, HighlightDuration, TimeOffset, EventBaseScore, LapBonus, HumanBonus,
// PositionBonus[4], Cameras).
#include <algorithm>

#include "gamelib/play/HighlightEvent.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

// The weighted choice among cameras (each with CameraName and ChancePercentage) for a draw d in
// [0, 1): d loses each earlier camera's chance until it is used up; the last camera takes what is
// left. The empty identifier without cameras.
template <class Camera>
CObjectId ChooseHighlightCamera(const KIV::CGrowableArray<Camera>& cameras, float d) {
  if (cameras.IsEmpty()) return CObjectId();
  int i = 0;
  while (i < cameras.Count() - 1) {
    d -= cameras[i].ChancePercentage;
    if (d <= 0.0f) break;
    ++i;
  }
  return cameras[i].CameraName;
}
// The next draw of the state for the camera choice, in [0, 0.9999).
float NextHighlightDraw(KIV::int32& state);

// (lap + 1) x LapBonus + PositionBonus[position / 4, 0 to 3] + EventBaseScore, and HumanBonus for a
// human-driven vehicle. A negative position (never set by the standings) counts as the leader's group.
template <class Record>
KIV::int32 HighlightRecordScore(const Record& c, int lap, int position, bool human) {
  KIV::int32 score = (lap + 1) * c.LapBonus + c.PositionBonus[std::clamp(position / 4, 0, 3)] + c.EventBaseScore;
  if (human) score += c.HumanBonus;
  return score;
}

// The event's type, window (half the duration before the detection, moved by TimeOffset), score and
// a camera drawn with the random state.
template <class Record>
void FillHighlightFromRecord(HighlightEvent& event, const Record& c, KIV::int32 score, KIV::int32& randomState) {
  event.EventTypeID = c.EventTypeID;
  event.Duration = c.HighlightDuration;
  event.TimeOffset = event.Duration * 0.5f + c.TimeOffset;
  event.Score = score;
  event.CameraName = ChooseHighlightCamera(c.Cameras, NextHighlightDraw(randomState));
}
