#pragma once
// The ground the camera fuzz targets stand their cameras over: a 24 m square of gently sloped "DIRT"
// (x and z from 0 to 24), written with the track writers and loaded into an adjacency map, and the
// wall across it at z = 12 the camera managers' ray queries meet.
#include <cmath>
#include <cstdint>
#include <vector>

#include "TerrainWriter.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"

inline void LoadSlopedFuzzGround(CZL_AdjMap& map) {
  CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("DIRT"));
  trackmake::AdjMesh mesh;
  const int n = 24;
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) mesh.AddVertex(float(x), float(z));
  }
  const auto v = [&](int x, int z) { return uint32_t(z * (n + 1) + x); };
  const auto h = [](int x, int z) { return 0.1f * float(x) + 0.05f * float((z * 7) % 3); };
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      mesh.AddTriangle(v(x, z), v(x + 1, z + 1), v(x + 1, z), h(x, z), h(x + 1, z + 1), h(x + 1, z), 0x80000000u);
      mesh.AddTriangle(v(x + 1, z + 1), v(x, z), v(x, z + 1), h(x + 1, z + 1), h(x, z), h(x, z + 1), 0x80000000u);
    }
  }
  mesh.LinkEdges([](uint32_t, int) { return 0u; });
  mesh.names.push_back("DIRT");
  mesh.materials.push_back({"mat_DIRT", "DIRT"});
  mesh.SetBox(-10.0f, 10.0f);
  const std::vector<uint8_t> bytes = trackmake::WriteAdj(mesh, 5);
  map.LoadFromBuffer(bytes.data(), bytes.size(), false);
}

// The ray query of a camera manager over the fuzz ground: a segment crossing the wall at z = 12 hits it,
// its normal facing the side the segment starts on.
template <typename Vector>
bool FuzzWallRayQuery(const Vector& start, const Vector& end, Vector& hit, Vector& normal) {
  const float a = start.z - 12.0f, b = end.z - 12.0f;
  if ((a > 0.0f) == (b > 0.0f) || !(std::fabs(a - b) > 1e-6f)) return false;
  const float t = a / (a - b);
  hit = {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, 12.0f};
  normal = {0.0f, 0.0f, a > 0.0f ? 1.0f : -1.0f};
  return true;
}
