#pragma once
// The world the bike fuzz targets ride in, made at start-up in the working folder: the vehicle
// catalog given, dirt and mud terrain records and one tyre, loaded into a world without rigid bodies,
// the test ground and the sample bike's wheel mounts.
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/world/World.h"

namespace bikefuzz {

inline constexpr char kTerrains[] =
    "<TerrainsAndTerrainBumps><TerrainsList>"
    "<Terrain material=\"DIRT\"><fFriction>0.05</fFriction><fCutFriction>0.08</fCutFriction>"
    "<fMinSpeed>5</fMinSpeed><fMaxSpeed>60</fMaxSpeed></Terrain>"
    "<Terrain material=\"MUD\"><fFriction>0.2</fFriction><fMinSpeed>3</fMinSpeed><fMaxSpeed>40</fMaxSpeed></Terrain>"
    "</TerrainsList></TerrainsAndTerrainBumps>";
inline constexpr char kTyres[] =
    "<TyresSpecification><Tyre name=\"MXSoft\">"
    "<Terrain name=\"DIRT\" condition=\"Dry\" isDefault=\"true\"><Grip>"
    "<LongitudinalGrip gripPeak=\"1.25\" slipThreshold=\"0.12\" gripReduction=\"0.2\"/>"
    "<SideGrip gripPeak=\"1.1\" slipThreshold=\"0.15\" gripReduction=\"0.25\"/></Grip></Terrain>"
    "<Terrain name=\"MUD\" condition=\"Dry\" overridesTerrain=\"DIRT\"><Grip>"
    "<LongitudinalGrip gripPeak=\"0.7\" slipThreshold=\"0.2\"/></Grip></Terrain>"
    "</Tyre></TyresSpecification>";
inline constexpr char kTyreCollection[] =
    "<TyresCatalogCollection><TyresCatalog id=\"MX\" file=\"Tyres.xml\"/></TyresCatalogCollection>";

struct BikeWorld {
  Physics::ResourceManager* resources = nullptr;
  Physics::World* world = nullptr;
  CollisionLib::Terrain* ground = nullptr;
  Physics::SuspensionGeometry front, rear;
};

// Aborts when any of it fails (a fuzz target's start-up); the world lives until the process ends.
inline BikeWorld MakeBikeWorld(const char* catalog) {
  BikeWorld m;
  CollisionLib::MaterialsCatalog* materials = CollisionLib::MaterialsCatalog::GetInstance();
  materials->AddMaterial(CObjectId("DIRT"));
  materials->AddMaterial(CObjectId("MUD"));
  const bool written = fuzzsupport::WriteWorkingText("Catalog.xml", catalog) &&
                       fuzzsupport::WriteWorkingText("Terrains.xml", kTerrains) &&
                       fuzzsupport::WriteWorkingText("Tyres.xml", kTyres) &&
                       fuzzsupport::WriteWorkingText("TyresCollection.xml", kTyreCollection);
  if (!written) {
    std::abort();
  }
  if (!Physics::VehiclePropertiesCatalog::GetInstance().Load("Catalog.xml")) std::abort();
  m.resources = new Physics::ResourceManager();
  if (m.resources->LoadTerrains("Terrains.xml") || m.resources->LoadTyresCatalogs("TyresCollection.xml")) std::abort();
  m.world = new Physics::World(m.resources, &m.resources->GetTyresCatalogCollection(), 0);
  m.ground = vehiclerig::BuildTestGround().release();
  if (m.ground == nullptr) std::abort();
  // The sample bike's mounts.
  m.front.radius = 0.30f;
  m.front.width = 0.09f;
  m.front.handleToChassisOffset = {0.0f, 0.95f, 1.137f};
  m.front.spokeToSuspensionOffset = {0.0f, -0.72f, 0.0f};
  m.front.maxCompression = 0.25f;
  m.front.armLength = 0.72f;
  m.front.rake = -0.45f;
  m.rear.radius = 0.31f;
  m.rear.width = 0.11f;
  m.rear.handleToChassisOffset = {0.0f, 0.40f, 0.55f};
  m.rear.spokeToSuspensionOffset = {0.0f, -0.09f, -0.55f};
  m.rear.maxCompression = 0.25f;
  m.rear.armLength = 0.5573f;
  return m;
}

}  // namespace bikefuzz
