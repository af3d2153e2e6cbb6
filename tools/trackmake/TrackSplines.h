#pragma once
// The splines of a track, built from the same description as its terrain so that they lie on the
// ground: the main line along the centre line (closed, 1 m apart), the line from the start gate onto
// it, and the pit lane beside a straight with the two links where it leaves and rejoins.
#include <string>
#include <vector>

#include "SplineWriter.h"
#include "TrackBuilder.h"

namespace trackmake {

struct TrackSplines {
  std::vector<SplineOut> splines;  // "AIGuidanceSpline", "AIStartingSpline", "AIPaddockSpline"
  std::vector<SplineLinkOut> links;
};

// Each sample's horizontal curvature through its neighbours (Menger curvature); the ends of an open
// spline keep theirs.
void SetCurvature(SplineOut& spline);

TrackSplines BuildTrackSplines(const TrackBuilder& builder, const TrackDescription& track);

}  // namespace trackmake
