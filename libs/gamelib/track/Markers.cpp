/*
 * Turns each marker's position and direction into a look-at matrix and describes the marker
 * classes to the metadata system. Markers holds sections and sections hold points;
 * ComputeTransformations walks them all and overwrites the matrices, so it belongs after the
 * positions and directions have been filled in. FindSection gives access to one section by
 * identifier.
 */
#include "gamelib/track/Markers.h"

#include <cstddef>

#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"

void Marker::ComputeTransformation() {
  const float lengthSquared = Direction.x * Direction.x + Direction.y * Direction.y + Direction.z * Direction.z;
  KIV::GVector3 target = Position;
  // Compares the squared length: a direction of (0.3, 0, 0) gives 0.09 and falls back to +Z, while
  // (0.4, 0, 0) gives 0.16 and is used.
  if (lengthSquared > 0.1f) {
    target.x += Direction.x;
    target.y += Direction.y;
    target.z += Direction.z;
  } else {
    target.z += 1.0f;
  }
  const KIV::GVector3 up{0.0f, 1.0f, 0.0f};
  Transformation = KIV::GMatrix::IDENTITY;
  // A direction straight up or down has no frame with this up vector: the marker then faces +Z.
  const float horizontal = (target.x - Position.x) * (target.x - Position.x) + (target.z - Position.z) * (target.z - Position.z);
  // Written as a negated test so that a NaN also takes the fallback.
  if (!(horizontal > 0.0f)) {
    target = Position;
    target.z += 1.0f;
  }
  LookAtFrame::Set(Transformation, Position, target, up);
}

const MarkerSection* Markers::FindSection(const CObjectId& id) const {
  for (const MarkerSection& section : Section) {
    // The result points into the Section array, so it must not be kept across changes to that
    // array.
    if (section.ID == id) return &section;
  }
  return nullptr;
}

void Markers::ComputeTransformations() {
  for (MarkerSection& section : Section) {
    for (Marker& marker : section.Point) marker.ComputeTransformation();
  }
}

KIV::Metadata::Class* Marker::GetMetadata() {
  using M = Marker;
  return DescribeClass<M, 4>({"Marker"}, [](ClassProperties& p) {
    p.Add<GVector3>("Position", offsetof(M, Position), sizeof(GVector3));
    p.Add<GVector3>("Direction", offsetof(M, Direction), sizeof(GVector3));
    p.Add<GMatrix>("Transformation", offsetof(M, Transformation), sizeof(GMatrix));
    p.Add<GString>("CustomParam", offsetof(M, CustomParam), sizeof(GString));
  });
}

KIV::Metadata::Class* MarkerSection::GetMetadata() {
  using S = MarkerSection;
  return DescribeClass<S, 2>({"MarkerSection"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ID", offsetof(S, ID), sizeof(CObjectId), true);
    p.AddArray<Marker>("Point", offsetof(S, Point), sizeof(S::Point));
  });
}

KIV::Metadata::Class* Markers::GetMetadata() {
  using S = Markers;
  return DescribeClass<S, 1>({"Markers"}, [](ClassProperties& p) {
    p.AddArray<MarkerSection>("Section", offsetof(S, Section), sizeof(S::Section));
  });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedMarkersClasses[];
const KIV::Metadata::Class* const g_forcedMarkersClasses[] = {
    Marker::GetMetadata(),
    MarkerSection::GetMetadata(),
    Markers::GetMetadata()};
