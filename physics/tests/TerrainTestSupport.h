#pragma once
// Fixtures of the terrain tests: a catalogue with a few materials, and grid meshes written as
// adjacency-map images with the track generator's writers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/trackmake/TerrainWriter.h"
#include "kiv/core/Singleton.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace terraintest {

inline const char* const kCatalogueMaterials[] = {"DIRT", "TARMAC", "SAND", "GRASS"};

// A fresh catalogue singleton holding kCatalogueMaterials, in this order.
inline void ResetCatalogue() {
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  for (const char* name : kCatalogueMaterials) catalog->AddMaterial(CObjectId(name));
}

inline const CollisionLib::Material* CatalogueMaterial(const char* name) {
  return CollisionLib::MaterialsCatalog::GetInstance()->FindMaterial(CObjectId(name));
}

// nx by nz square cells of `size` metres from the origin, each split along its diagonal from
// (x0, z0) to (x1, z1) into a pair flagged as a quadrilateral: the lower triangle (x0,z0) (x1,z1)
// (x1,z0), the upper (x1,z1) (x0,z0) (x0,z1). Triangle 2k and 2k + 1 are cell k (x fastest). The
// materials of the file are the catalogue's four (records and names in that order); `material`
// chooses a cell's material index, `height` the corner heights; border edges get border material
// `border`; cells for which `keep` (when given) is false are left out, as holes in the mesh.
inline trackmake::AdjMesh GridMesh(int nx, int nz, float size, const std::function<float(float, float)>& height,
                                   const std::function<int(int, int)>& material = {}, int border = 0,
                                   const std::function<bool(int, int)>& keep = {}) {
  trackmake::AdjMesh mesh;
  for (int z = 0; z <= nz; ++z) {
    for (int x = 0; x <= nx; ++x) mesh.AddVertex(x * size, z * size);
  }
  auto V = [&](int x, int z) { return uint32_t(z * (nx + 1) + x); };
  auto H = [&](int x, int z) { return height(x * size, z * size); };
  for (int z = 0; z < nz; ++z) {
    for (int x = 0; x < nx; ++x) {
      if (keep && !keep(x, z)) continue;
      const uint32_t m = material ? uint32_t(material(x, z)) : 0u;
      const uint32_t flags = (m << 6) | (m << 16) | 0x80000000u;
      mesh.AddTriangle(V(x, z), V(x + 1, z + 1), V(x + 1, z), H(x, z), H(x + 1, z + 1), H(x + 1, z), flags);
      mesh.AddTriangle(V(x + 1, z + 1), V(x, z), V(x, z + 1), H(x + 1, z + 1), H(x, z), H(x, z + 1), flags);
    }
  }
  mesh.LinkEdges([&](uint32_t, int) { return uint32_t(border); });
  for (const char* name : kCatalogueMaterials) {
    mesh.names.push_back(name);
    mesh.materials.push_back({std::string("mat_") + name, name});
  }
  mesh.SetBox(-10.0f, 10.0f);
  return mesh;
}

inline bool LoadMesh(CZL_AdjMap& map, const trackmake::AdjMesh& mesh, int version = 5) {
  const std::vector<uint8_t> bytes = trackmake::WriteAdj(mesh, version);
  return map.LoadFromBuffer(bytes.data(), bytes.size(), false) == 0;
}

inline float Flat(float, float) { return 0.0f; }

// 20 by 20 cells of 1 m, flat at 0 up to x = 9 and at 1 from x = 10; every link across x = 9 (edge 1
// of the lower triangles of column 8) leads back into its own triangle, so a walk over that line is
// lost, on a centroid of the low column, however far the point lies beyond it.
inline trackmake::AdjMesh StepWithLosingLinks() {
  trackmake::AdjMesh mesh = GridMesh(20, 20, 1.0f, [](float x, float) { return x >= 10.0f ? 1.0f : 0.0f; });
  for (int z = 0; z < 20; ++z) {
    trackmake::AdjTriangle& lower = mesh.triangles[size_t(2 * (z * 20 + 8))];
    lower.links[1] = uint32_t(2 * (z * 20 + 8));
    lower.flags = (lower.flags & ~0xCu) | (2u << 2);
  }
  return mesh;
}

}  // namespace terraintest
