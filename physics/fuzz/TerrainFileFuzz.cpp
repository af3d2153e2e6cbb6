// libFuzzer target of the terrain readers: the first byte chooses the kind (adjacency map, height
// map, multi-height map), the rest is the file. A file is refused or loads into a terrain on which
// followers can be made, moved, traced across and serialised without leaving the terrain's arrays.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/BitStream.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace {

// Works through the base type, so one sequence serves all three kinds of terrain, and only the
// adjacency map part needs a cast. The followers are owned here and destroyed on return, while the
// caller's terrain is still alive.
void Exercise(CollisionLib::Terrain& terrain) {
  const KIV::GVector3 lo = terrain.GetBoxMin(), hi = terrain.GetBoxMax();
  std::unique_ptr<CollisionLib::TerrainFollower> follower(terrain.CreateFollower());
  std::unique_ptr<CollisionLib::TerrainFollower> at(terrain.CreateFollowerAt(0.5f * (lo.x + hi.x), 0.5f * (lo.z + hi.z)));
  if (follower == nullptr || at == nullptr) return;
  // For a box from 0 to 100 on both axes the targets are (0, 0), (100, 100), (105, -5), which lies
  // outside on both, and (50, 75), since 0.25 * 0 + 0.75 * 100 = 75.
  const KIV::GVector3 targets[] = {{lo.x, 0.0f, lo.z}, {hi.x, 0.0f, hi.z}, {hi.x + 5.0f, 1.0f, lo.z - 5.0f},
                                   {0.5f * (lo.x + hi.x), -1.0f, 0.25f * lo.z + 0.75f * hi.z}};
  for (const KIV::GVector3& t : targets) {
    follower->MoveTo(t);
    at->Locate(t);
    follower->MoveTowardsTriangleCentre();
  }
  NET::BitStream stream;
  follower->WriteState(stream);
  follower->WriteCompressed(stream);
  // Back to the start, so that the second follower reads the first one's two records in the order
  // they were written.
  stream.SetPosition(0);
  at->ReadState(stream);
  at->ReadCompressed(stream);
  CollisionLib::TerrainFollowerState state;
  at->LoadState(follower->SaveState(state));
  std::unique_ptr<CollisionLib::TerrainFollower> clone(follower->Clone());
  if (auto* adj = dynamic_cast<CZL_AdjMapFollower*>(follower.get())) {
    adj->SetSmoothing(true);
    adj->MoveTo(targets[3]);
    adj->WalkTo(targets[1], nullptr, nullptr, nullptr, true);
    float forward = 0.0f, backward = 0.0f;
    int hint = adj->GetTriangleIndex();
    KIV::GVector3 a, b;
    static_cast<CZL_AdjMap&>(terrain).TraceSegment(adj->GetPosition(), {1.0f, 0.0f, 0.0f}, forward, backward, hint,
                                                   nullptr, &a, &b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A static initialiser runs once per process, so the names are added before the first load and
  // not again for later inputs.
  static bool catalogue = [] {
    CollisionLib::MaterialsCatalog* c = CollisionLib::MaterialsCatalog::GetInstance();
    for (const char* name : {"DIRT", "TARMAC", "GRASS"}) c->AddMaterial(CObjectId(name));
    return true;
  }();
  (void)catalogue;
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;
  // A first byte of 7 gives 7 % 3 = 1, the height map.
  switch (data[0] % 3) {
    case 0: {
      CZL_AdjMap map;
      if (map.LoadFromBuffer(file, fileSize, false) == 0) {
        Exercise(map);
        // The second load goes into the map that the first one filled; the followers of the first
        // pass are gone by then.
        if (map.LoadFromBuffer(file, fileSize, true) == 0) Exercise(map);
      }
      break;
    }
    case 1: {
      CollisionLib::HeighMapTerrain terrain;
      if (terrain.LoadFromBuffer(file, fileSize)) Exercise(terrain);
      break;
    }
    default: {
      CollisionLib::MultiHeighMapTerrain terrain;
      terrain.SetDeformationScale(0.5f);
      if (terrain.LoadFromBuffer(file, fileSize)) Exercise(terrain);
      break;
    }
  }
  return 0;
}
