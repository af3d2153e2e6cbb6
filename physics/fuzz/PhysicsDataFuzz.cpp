// Fuzz target: any bytes as each physics data file read at start-up.
//
// The bytes are written to a file of a temporary folder and read in turn as the terrains file (with
// its bump generators, then evaluated), the material physics file, the tyre catalog collection (its
// catalogs may name the same file), a tyre catalog (then searched), the vehicle catalog (then
// searched and released) and the collision behaviour types.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/TyresCatalog.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_physics_data_fuzz");
  if (!inTemp.ok()) std::abort();
  fuzzsupport::StartTextFileLayer();
  CollisionLib::MaterialsCatalog* materials = CollisionLib::MaterialsCatalog::GetInstance();
  for (const char* name : {"DIRT", "MUD", "SAND", "GRASS"}) materials->AddMaterial(CObjectId(name));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1 << 16) || !fuzzsupport::WriteWorkingFile("physics.xml", data, size)) return 0;
  {
    auto* resources = new Physics::ResourceManager;
    resources->LoadTerrains("physics.xml");
    for (int i = 0; i < Physics::ResourceManager::kTableSize; ++i) {
      const Physics::Terrain& terrain = resources->GetTerrain(i);
      if (terrain.bumpGenerator == nullptr) continue;
      float height = 0.0f;
      terrain.bumpGenerator->Evaluate({1.5f, 0.0f, -2.25f}, {0.0f, 0.0f, 1.0f}, terrain, 12.0f, height);
    }
    resources->LoadMaterialPhysics("physics.xml");
    resources->LoadTyresCatalogs("physics.xml");
    delete resources;
  }
  {
    Physics::TyresCatalog tyres;
    tyres.Read("physics.xml");
    for (Physics::TyreProperties* tyre : {tyres.GetFirstTyre(), tyres.FindTyre(CObjectId("SoftSlick"))}) {
      if (tyre == nullptr) continue;
      for (const char* condition : {"Dry", "Wet", "Rubbered"}) {
        Physics::TyreProperties::TerrainSpecificProperties* a = tyre->FindTerrainProperties(CObjectId("DIRT"), CObjectId(condition));
        Physics::TyreProperties::TerrainSpecificProperties* b = tyre->FindDefaultProperties(CObjectId(condition));
        if (a != nullptr && b != nullptr) a->Lerp(0.5f, *a, *b);
      }
    }
  }
  Physics::VehiclePropertiesCatalog& catalog = Physics::VehiclePropertiesCatalog::GetInstance();
  catalog.Load("physics.xml");
  catalog.Find(CObjectId("MX250"));
  catalog.ReleaseInstances();
  catalog.Clear();
  // The table is program-wide and keeps what it learnt: at most 64 names ever.
  Physics::CollisionBehaviourXmlLoader::LoadFile("physics.xml");
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
