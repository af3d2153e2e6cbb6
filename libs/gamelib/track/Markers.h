#pragma once
// The markers of a track: named sections of positioned points (the starting grid, the finish lines,
// jumps and zones), read from the track's markers file by property name.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class Marker {
 public:
  // The look-at frame from Position along Direction (along +Z when Direction is shorter than
  // sqrt(0.1)), up (0, 1, 0). Replaces whatever the file gave.
  void ComputeTransformation();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 Position;
  KIV::GVector3 Direction;
  KIV::GMatrix Transformation;
  KIV::TString<char> CustomParam;
};

class MarkerSection {
 public:
  static KIV::Metadata::Class* GetMetadata();

  CObjectId ID;
  KIV::CGrowableArray<Marker> Point;
};

class Markers {
 public:
  // The first section of that identifier, or null.
  const MarkerSection* FindSection(const CObjectId& id) const;
  // Every marker's transformation.
  void ComputeTransformations();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<MarkerSection> Section;
};
