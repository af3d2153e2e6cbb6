#include "gamelib/play/HighlightEvent.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

// DetectionTime, CameraName and FadeTime are run-time values, not part of the record's description.
KIV::Metadata::Class* HighlightEvent::GetMetadata() {
  using E = HighlightEvent;
  return DescribeClass<E, 10>({"HighlightEvent"}, [](ClassProperties& p) {
    p.Add<CObjectId>("EventTypeID", offsetof(E, EventTypeID), sizeof(CObjectId));
    p.Add<GReal>("StartTime", offsetof(E, StartTime), sizeof(GReal));
    p.Add<GReal>("Duration", offsetof(E, Duration), sizeof(GReal));
    p.Add<GReal>("TimeOffset", offsetof(E, TimeOffset), sizeof(GReal));
    p.Add<GInt>("Score", offsetof(E, Score), sizeof(GInt));
    p.Add<GInt>("VehicleIndex_Target", offsetof(E, VehicleIndex_Target), sizeof(GInt));
    p.Add<GInt>("FrameId", offsetof(E, FrameId), sizeof(GInt));
    p.Add<GInt>("MarkerId", offsetof(E, MarkerId), sizeof(GInt));
    p.Add<GReal>("EventRaceTime", offsetof(E, EventRaceTime), sizeof(GReal));
    p.Add<GReal>("DistanceFromEnd", offsetof(E, DistanceFromEnd), sizeof(GReal));
  });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedHighlightEventClasses[];
const KIV::Metadata::Class* const g_forcedHighlightEventClasses[] = {
    HighlightEvent::GetMetadata()};
