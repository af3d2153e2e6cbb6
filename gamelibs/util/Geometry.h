#pragma once
// Stateless 3D geometry and angle routines shared by the AI, camera, race and render code. All values
// are 32-bit floats; nothing here allocates or reports errors.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV {
class COOBoundingBox;
}

// A camera placement: position, viewing direction, up direction.
struct CameraPose {
  KIV::GVector3 position;
  KIV::GVector3 direction;
  KIV::GVector3 up;
};

// Arc cosine with a short polynomial near 0 and exact ends near +-1 (good enough for AI steering).
float FastAcos(float x);

// Squared distance from p to triangle abc; weights gets the barycentric weights of the closest point
// (they always sum to 1, so vertex attributes interpolate with them).
float SqDistancePointTriangle(const KIV::GVector3& a, const KIV::GVector3& b, const KIV::GVector3& c,
                              const KIV::GVector3& p, float weights[3]);
float SqDistancePointSegment(const KIV::GVector3& a, const KIV::GVector3& b, const KIV::GVector3& p);
float SqDistancePointSegment2D(const KIV::GVector2& a, const KIV::GVector2& b, const KIV::GVector2& p);

// The point of the box nearest to p.
void ClosestPointOnBox(const KIV::GVector3& p, const KIV::COOBoundingBox& box, KIV::GVector3& out);
float SqDistancePointBox(const KIV::GVector3& p, const KIV::COOBoundingBox& box);

// The pose at t between a (t = 0) and b (t = 1): the position moves linearly, the directions turn.
void BlendCameraPose(float t, const CameraPose& a, const CameraPose& b, CameraPose& out);

// Moves the camera of a look-at frame onto the circle of radius cameraDistance, at the frame's height,
// around the point targetDistance ahead of it, along (hx, hz) from that point (side 2: the opposite
// side), and turns it towards the point. A frame whose target lies out of reach of that circle
// vertically is left as it is.
void PlaceOnAxisCircle(KIV::GMatrix& frame, float hx, float hz, float cameraDistance, float targetDistance,
                       int side);
