#pragma once
// CZL_AdjMapFollower: the follower of an adjacency map. It stands on one triangle and walks across
// shared edges towards each asked point, so that consecutive queries cost a few edge tests. With
// smoothing, heights over the quadrilaterals that pairs of triangles form are blended bilinearly.
//
// A walk takes at most as many steps as the map has triangles: a mesh whose links loop cannot hold
// a query, the walk ends "lost" on the centroid of its triangle.
#include "physics/terrain/AdjMap.h"

class CZL_AdjMapFollower final : public CollisionLib::TerrainFollower {
 public:
  // Called on every triangle a walk visits: 0 goes on, 2 stops the walk (WalkTo answers true), any
  // other value stops it (WalkTo answers false).
  using WalkCallback = int (*)(void* userData, CZL_AdjMapFollower* follower, const KIV::GVector3& point);
  static constexpr float kCentreStep = 0.03f;

  CZL_AdjMapFollower();
  // Stands on `triangle`, an element of the map's triangle array, at `position` (taken as it is);
  // smoothing on.
  CZL_AdjMapFollower(const CZL_StcTriangle* triangle, const KIV::GVector3& position, CZL_AdjMap* map);
  CZL_AdjMapFollower(const CZL_AdjMapFollower&) = default;
  CZL_AdjMapFollower& operator=(const CZL_AdjMapFollower&) = default;
  ~CZL_AdjMapFollower() override;

  bool MoveTo(const KIV::GVector3& point) override;
  bool Locate(const KIV::GVector3& point) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(const NET::BitStream& stream) override;
  void WriteCompressed(NET::BitStream& stream) const override;
  void ReadCompressed(const NET::BitStream& stream) override;
  CollisionLib::TerrainFollowerState& SaveState(CollisionLib::TerrainFollowerState& state) const override;
  void LoadState(const CollisionLib::TerrainFollowerState& state) override;
  void CopyFrom(const CollisionLib::TerrainFollower& other) override;
  bool IsOnTerrain() const override { return m_iTriangleIndex != -1; }
  void Reset() override;
  // Binds to the triangle (an index outside the map leaves the follower on no triangle) and takes
  // the point unchanged as the position.
  void Initalize(const KIV::GVector3& point, int triangleIndex) override;
  int GetTriangleIndex() const override { return m_iTriangleIndex; }
  void MoveTowardsTriangleCentre() override { PullTowardsCentre(kCentreStep); }

  // The linear search: the first triangle of the map holding (x, z). Not found: no triangle,
  // position (x, 0, z), false. The surface is not refreshed.
  bool LocateAt(float x, float z, CZL_AdjMap* map);
  // Stands on the triangle's centroid at its plane height.
  void PlaceOnTriangle(int triangleIndex, CZL_AdjMap* map);
  // A walk that shows every visited triangle to callback; true when stopped (border, callback, or
  // with stopAtSurface the segment from the last probe point to the target met the ground).
  bool WalkTo(const KIV::GVector3& point, int* edgeOut, WalkCallback callback, void* userData, bool stopAtSurface);
  // The restricted walk of the map's segment trace: passages into neighbours need pass's consent
  // (without pass, only road surfaces are entered). True when stopped.
  bool WalkOnAllowed(const KIV::GVector3& point, int* edgeOut, CZL_AdjMap::PassCallback pass);
  // Moves at most `step` towards the centroid (half the way when nearer), then refreshes.
  void PullTowardsCentre(float step);
  // Normal, track value, surface flag and (on a triangle) material from the current triangle.
  void RefreshSurface();

  // The ground height at (x, z) on the current triangle (smoothed over quadrilaterals when enabled).
  float GetHeightAt(float x, float z) const;
  bool IsInsideTriangle(float x, float z) const;
  void SetSmoothing(bool on) { m_bSmoothing = on ? 1 : 0; }
  bool IsSmoothing() const { return m_bSmoothing != 0; }
  int GetBorderMaterial() const { return m_iBorderMaterial; }
  const CZL_StcTriangle& GetTriangle() const { return m_triangle; }
  CZL_AdjMap* GetMap() const;

 private:
  enum class StepResult { kMoved, kBorder, kLost };
  // One passage out of the current triangle along the segment from the position to (x, z).
  StepResult Step(float x, float z, int& entryEdge, int* edgeOut, KIV::GVector2* crossing);
  bool FindCrossing(int edge, float x, float z, KIV::GVector2& at) const;
  bool MovesInto(int neighbour, int neighbourEdge, float dx, float dz) const;
  void Bind(int triangleIndex);
  void PutOnCentroid();
  KIV::GVector2 Centroid() const;
  KIV::GVector3 InwardNormal(int edge) const;
  // Index and copy from the map; -1 when the index is not one of the map's triangles.
  void ReloadTriangle();
  float QuadHeight(float x, float z) const;
  int StepLimit() const;

  CZL_StcTriangle m_triangle{};
  KIV::int32 m_iTriangleIndex = -1;
  KIV::int32 m_iBorderMaterial = 0;
  KIV::uint8 m_bSmoothing = 0;
  KIV::uint8 m_bOption = 0;
};
