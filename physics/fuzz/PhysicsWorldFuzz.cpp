// Fuzz target: any bytes as the documents the physics world reads, on a small flat terrain.
//
// The bytes are written to a temporary folder and read in turn as the ragdoll configuration (a
// ragdoll built, its bodies and joints added and a few steps run), as a collision shape description
// (the shape built, put on a body and dropped for a few steps) and as collision behaviour types.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ObjectProperties.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "tools/trackmake/TerrainWriter.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

CZL_AdjMap* g_map = nullptr;

// A flat 8 x 8 grid of 2 m cells.
CZL_AdjMap* MakeMap() {
  trackmake::AdjMesh mesh;
  for (int z = 0; z <= 8; ++z) {
    for (int x = 0; x <= 8; ++x) mesh.AddVertex(float(x) * 2.0f, float(z) * 2.0f);
  }
  auto v = [](int x, int z) { return uint32_t(z * 9 + x); };
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 8; ++x) {
      mesh.AddTriangle(v(x, z), v(x + 1, z + 1), v(x + 1, z), 0, 0, 0, 0x80000000u);
      mesh.AddTriangle(v(x + 1, z + 1), v(x, z), v(x, z + 1), 0, 0, 0, 0x80000000u);
    }
  }
  mesh.LinkEdges([](uint32_t, int) { return 0u; });
  mesh.names.push_back("DIRT");
  mesh.materials.push_back({"mat_DIRT", "DIRT"});
  mesh.SetBox(-1.0f, 1.0f);
  const std::vector<uint8_t> bytes = trackmake::WriteAdj(mesh, 5);
  auto* map = new CZL_AdjMap;
  if (map->LoadFromBuffer(bytes.data(), bytes.size(), false) != 0) std::abort();
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_physics_world_fuzz");
  if (!inTemp.ok()) std::abort();
  fuzzsupport::StartTextFileLayer();
  CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("DIRT"));
  ::mkdir("Data", 0755);
  ::mkdir("Data/Physics", 0755);
  g_map = MakeMap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1 << 16) || !fuzzsupport::WriteWorkingFile("Data/Physics/RagdollConfig.xml", data, size)) return 0;
  Physics::BulletWorld* world = Physics::BulletWorld::Builder::Create(nullptr, 200, 200);
  world->SetTerrain(g_map);
  const int ragdoll = world->CreateRagdoll();
  if (ragdoll >= 0) {
    world->AddRagdollBodies(ragdoll);
    world->AddRagdollJoints(ragdoll);
    world->FindRagdollBody(ragdoll, "Pelvis");
  }
  {
    XmlMetadataReader reader;
    auto* shape = static_cast<Physics::CollisionShapeProperties*>(
        reader.ReadFile("Data/Physics/RagdollConfig.xml", nullptr, Physics::CollisionShapeProperties::GetMetadata()));
    if (shape != nullptr) {
      Physics::ObjectProperties properties;
      properties.mass = 1.0f;
      properties.collisionShapeProperties = shape;  // owned by the properties
      properties.shape = world->CreateCollisionShape(*shape, 0.05f);
      if (Physics::Object* object = world->CreateObject(properties, nullptr)) {
        object->SetTransform({8.0f, 2.0f, 8.0f}, KIV::GQuaternion{0, 0, 0, 1});
        world->AddObject(*object, true);
        object->Activate();
        for (int i = 0; i < 5; ++i) world->StepFixed();
        world->RemoveObject(*object);
        MemDelete(object);
      }
    }
  }
  for (int i = 0; i < 3; ++i) world->StepFixed();
  MemDelete(world);
  // The table is program-wide and keeps what it learnt: at most 64 names ever.
  Physics::CollisionBehaviourXmlLoader::LoadFile("Data/Physics/RagdollConfig.xml");
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
