#include "vehicle/physics/TrackBorders.h"

#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"

namespace {

using namespace physics_math;

GVector3 TbNormalised(const GVector3& v, const GVector3& fallback) {
  const float length = std::sqrt(Dot(v, v));
  return length > 0.0f ? v * (1.0f / length) : fallback;
}

void TbFrame(KIV::GMatrix& frame, const GVector3& d, const GVector3& n, const GVector3& p) {
  const GVector3 z = TbNormalised(Cross(d, n), {0.0f, 0.0f, 1.0f});
  const GVector3 x = Cross(z, n);
  frame = KIV::GMatrix::IDENTITY;
  SetRow(frame, 0, x);
  SetRow(frame, 1, n);
  SetRow(frame, 2, z);
  SetRow(frame, 3, p);
}

}  // namespace

void ComputeTrackBordersOnTerrain(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float leftMargin,
                                  float rightMargin, CollisionLib::Terrain* terrain, KIV::GMatrix& leftFrame,
                                  KIV::GMatrix& rightFrame) {
  leftFrame = KIV::GMatrix::IDENTITY;
  rightFrame = KIV::GMatrix::IDENTITY;
  const GVector3 left = sample.GetLeftPoint(spline);
  const GVector3 right = sample.GetRightPoint(spline);
  GVector3 across = right - left;
  across.y = 0.0f;
  const GVector3 d = TbNormalised(across, {1.0f, 0.0f, 0.0f});
  GVector3 pl = left - d * leftMargin;
  GVector3 pr = right + d * rightMargin;
  GVector3 nl{0.0f, 1.0f, 0.0f};
  GVector3 nr{0.0f, 1.0f, 0.0f};
  CollisionLib::TerrainFollower* follower = terrain != nullptr ? terrain->CreateFollower() : nullptr;
  if (follower != nullptr) {
    // The samples carry no terrain triangle: the walk starts from the first one, so it may stop at a
    // border (a hole between) or give up far from the point; the ground is then searched afresh, and
    // where there is none the point keeps its height.
    follower->Initalize(sample.Point, 0);
    auto ground = [follower](GVector3& point, GVector3& normal) {
      follower->MoveTo(point);
      if (follower->GetLastWalkEnd() != CollisionLib::TerrainFollower::WalkEnd::kReached) {
        if (!follower->LocateOrStay(point)) return;
        follower->MoveTo(point);  // the search leaves the last ground's normal: the walk in place takes this one's
      }
      point.y = follower->GetPosition().y;
      normal = follower->GetNormal();
    };
    ground(pl, nl);
    ground(pr, nr);
    delete follower;  // terrains make their followers with new
  }
  TbFrame(leftFrame, d, nl, pl);
  TbFrame(rightFrame, d, nr, pr);
}
