#pragma once
// The frames of a track sample's left and right border points on the terrain, for the checkpoint gates:
// each frame stands on the terrain (y axis the ground normal), looks across the track (z axis) and sits
// at the border point moved outwards by its margin.
#include "genericlib/math/GMatrix.h"

class CZL_SampledSpline;
class CZL_SplineInfo;
namespace CollisionLib {
class Terrain;
}

// Both frames start as identities; without a terrain follower they keep the border points' heights
// and an upright normal.
void ComputeTrackBordersOnTerrain(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float leftMargin,
                                  float rightMargin, CollisionLib::Terrain* terrain, KIV::GMatrix& leftFrame,
                                  KIV::GMatrix& rightFrame);
