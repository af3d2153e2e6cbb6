#pragma once
// Physics::ResourceManager: the physics data every world of the run shares: the terrain and the
// material physics of each collision material (64 entries each, indexed by the material's index in
// the materials catalogue). Filled in place by its loaders, then only read; worlds and wheels keep
// pointers into the tables.
#include <string>

#include "genericlib/xml/XMLParser.h"
#include "physics/data/TerrainBump.h"
#include "physics/data/Terrain.h"
#include "physics/data/TyresCatalog.h"

namespace Physics {

class ResourceManager {
 public:
  static constexpr int kTableSize = 64;

  ResourceManager() = default;

  // "Physics::ResourceManager" with its one property "TyresCatalogCollection".
  static KIV::Metadata::Class* GetMetadata();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // True on failure. A failed load keeps what it read before the failure and may be run again.
  bool LoadTerrains(const char* fileName);
  bool LoadMaterialPhysics(const char* fileName);
  bool LoadTyresCatalogs(const char* fileName) { return m_tyresCatalogs.Load(fileName); }

  bool AreTerrainsLoaded() const { return m_terrainsLoaded; }
  // The value that failed the last LoadTerrains, when a value did ("terrain \"MUD\" \"fMaxSpeed\" is not
  // a finite number"); "" otherwise.
  const std::string& GetTerrainsRefusal() const { return m_terrainsRefusal; }
  bool IsMaterialPhysicsLoaded() const { return m_materialPhysicsLoaded; }
  Terrain* GetTerrains() { return m_terrains; }
  const Terrain& GetTerrain(int index) const { return m_terrains[index]; }
  const MaterialPhysicsProperties* GetMaterialPhysics() const { return m_materialPhysics; }
  // The first terrain whose material has an index below 64, or null.
  const Terrain* GetDefaultTerrain() const;
  TerrainBumpGeneratorMap& GetBumpGenerators() { return m_bumpGenerators; }
  TyresCatalogCollection& GetTyresCatalogCollection() { return m_tyresCatalogs; }

 private:
  Terrain m_terrains[kTableSize];
  MaterialPhysicsProperties m_materialPhysics[kTableSize];
  bool m_terrainsLoaded = false;
  bool m_materialPhysicsLoaded = false;
  std::string m_terrainsRefusal;
  TerrainBumpGeneratorMap m_bumpGenerators;  // the terrains keep pointers to its generators
  TyresCatalogCollection m_tyresCatalogs;
};

// Reads "Data/Physics/Terrains.xml": root "TerrainsAndTerrainBumps" with at most one
// "BumpGeneratorsList" and one "TerrainsList" of "Terrain" elements, in either order.
class TerrainsLoader : public XMLParser {
 public:
  explicit TerrainsLoader(ResourceManager& resources) : m_resources(resources) {}
  bool Parse(CZL_XmlElement* root) override;
  // True on failure.
  bool ParseTerrainsList(CZL_XmlElement* list);
  bool ParseTerrain(CZL_XmlElement* element);
  // The value that failed the read, "" when none did.
  const std::string& GetRefusal() const { return m_refusal; }

 private:
  ResourceManager& m_resources;
  std::string m_refusal;
};

}  // namespace Physics
