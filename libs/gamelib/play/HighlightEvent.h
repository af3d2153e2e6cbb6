#pragma once
// HighlightEvent: one remarkable moment of a race (a fall, an overtake, the start, the finish) that a
// detector scored and handed to the race's highlights manager, tied to the replay frame where its
// clip starts. Copied by value.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct HighlightEvent {
  CObjectId EventTypeID;              // kind of highlight; the empty identifier when none
  float StartTime = 0.0f;             // replay seconds at which the clip starts (its marker's time)
  float Duration = 0.0f;              // length of the clip
  float TimeOffset = 0.0f;            // how long before the detection the clip starts
  KIV::int32 Score = 0;               // higher wins
  KIV::int32 VehicleIndex_Target = 0; // vehicle the cameras follow during the clip
  KIV::int32 FrameId = 0;             // replay frame when the event was stored
  KIV::int32 MarkerId = 0;            // replay frame the clip jumps to; 0 = no marker yet
  float DetectionTime = 0.0f;         // race time of the detection
  float EventRaceTime = 0.0f;         // race time compared to find overlapping events
  float DistanceFromEnd = 0.0f;       // distance to the finish line along the track at detection
  CObjectId CameraName;               // camera of the highlights set for the clip; empty = none
  float FadeTime = 0.0f;              // seconds after StartTime at which the fade is announced

  static KIV::Metadata::Class* GetMetadata();
};
