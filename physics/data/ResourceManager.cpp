/*
 * Fills the shared terrain and material physics tables from XML and answers lookups on them. Both
 * loaders resolve a material name through the materials catalogue and use the material's index as
 * the table slot, refusing an index outside the table. Terrains go through TerrainsLoader, which
 * writes straight into the manager's table and reads bump generators before the terrains that
 * refer to them. Material physics is read by reflection into a temporary array and copied over
 * entry by entry.
 */
#include "physics/data/ResourceManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/data/PhysicsXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace Physics {

namespace {

using xml::ElementNumber;
using xml::EqualsNoCase;
using xml::IsNamed;

// The element's text in Latin-1, cut to fit.
void ElementText(CZL_XmlElement* element, char* out, int size) {
  // Terminated first, so an element without text yields an empty string.
  out[0] = '\0';
  const void* text = element->GetString(nullptr, 0);
  if (text == nullptr) return;
  // The text comes back as an untyped pointer; the document's width decides whether it is UTF-16
  // or single-byte.
  if (element->GetDocument() != nullptr && element->GetDocument()->IsWide()) {
    ZLXmlText::Utf16ToLatin1(static_cast<const char16_t*>(text), out, size);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "%s", static_cast<const char*>(text));
  }
}

// Without a catalogue the result is null, which callers treat the same as an unknown material.
const CollisionLib::Material* FindCatalogMaterial(const CObjectId& id) {
  const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  return catalog != nullptr ? catalog->FindMaterial(id) : nullptr;
}

}  // namespace

// Only the tyre catalogues are reflected; the terrain and material tables are filled by their
// loaders. No instancer is given here.
KIV::Metadata::Class* ResourceManager::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<ResourceManager> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ResourceManager), nullptr, 0, "Physics::ResourceManager", nullptr, 0,
                                      nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    MakeProperty<TyresCatalogCollection>(s_properties[0], "TyresCatalogCollection",
                                         PHYSICS_MEMBER(ResourceManager, m_tyresCatalogs), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

// The scan follows table order, not file order: ParseTerrain stores each terrain at its material's
// index, so of two loaded terrains at 9 and 4 the one at 4 is met first.
const Terrain* ResourceManager::GetDefaultTerrain() const {
  for (const Terrain& terrain : m_terrains) {
    if (terrain.material.index < 64) return &terrain;
  }
  return nullptr;
}

bool ResourceManager::LoadTerrains(const char* fileName) {
  TerrainsLoader loader(*this);
  // ParseFile reports success with true, so the result is turned round to match this class, where
  // true means failure.
  const bool failed = !loader.ParseFile(XMLParser::PathText(fileName != nullptr ? fileName : ""));
  m_terrainsLoaded = !failed;
  // Taken over after each load, so an earlier message does not outlive a successful retry. It
  // stays empty when the failure was in the file's structure rather than in a value.
  m_terrainsRefusal = loader.GetRefusal();
  return failed;
}

bool ResourceManager::LoadMaterialPhysics(const char* fileName) {
  XmlMetadataReader reader;
  auto* array = static_cast<MaterialPhysicsArray*>(
      reader.ReadFile(fileName != nullptr ? fileName : "", nullptr, MaterialPhysicsArray::GetMetadata()));
  if (array == nullptr) {
    m_materialPhysicsLoaded = false;
    return true;
  }
  bool failed = false;
  for (const MaterialPhysicsProperties& entry : array->materialProperties) {
    const CollisionLib::Material* material = FindCatalogMaterial(entry.id);
    // The last index accepted is 63. The check must come before the write below, which uses the
    // index directly.
    if (material == nullptr || material->index >= static_cast<KIV::uint32>(kTableSize)) {
      failed = true;
      // Leaves the loop instead of returning, so that the temporary array is freed on failure too.
      break;
    }
    // When two entries name the same material, the later one replaces the earlier.
    m_materialPhysics[material->index] = entry;
  }
  MemDelete(array);
  m_materialPhysicsLoaded = !failed;
  return failed;
}

// Returns true on success, the opposite of ParseTerrainsList and ParseTerrain, whose true result
// is turned into false below.
bool TerrainsLoader::Parse(CZL_XmlElement* root) {
  if (root == nullptr || !root->IsElement() || !IsNamed(root, "TerrainsAndTerrainBumps")) return false;
  // The bump generators first, so that a terrain can name one whatever the order of the lists.
  CZL_XmlElement* bumps = nullptr;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement() || !IsNamed(child, "BumpGeneratorsList")) continue;
    // A second generator list is refused before any generator is loaded.
    if (bumps != nullptr) return false;
    bumps = child;
  }
  if (bumps != nullptr) m_resources.GetBumpGenerators().LoadGenerators(bumps);
  bool terrainsRead = false;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (IsNamed(child, "BumpGeneratorsList")) continue;
    // Any other element, or a second terrain list, fails the file. A file with no terrain list
    // still succeeds.
    if (!IsNamed(child, "TerrainsList") || terrainsRead) return false;
    terrainsRead = true;
    if (ParseTerrainsList(child)) return false;
  }
  return true;
}

// A list without a single element counts as a failure. Reading stops at the first bad entry, and
// terrains before it stay in the table.
bool TerrainsLoader::ParseTerrainsList(CZL_XmlElement* list) {
  bool any = false;
  for (CZL_XmlElement* child = list->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    any = true;
    if (!IsNamed(child, "Terrain") || ParseTerrain(child)) return true;
  }
  return !any;
}

bool TerrainsLoader::ParseTerrain(CZL_XmlElement* element) {
  if (!element->HasAttribute(u"material")) return true;
  const CollisionLib::Material* material = FindCatalogMaterial(CObjectId(GetAttribute(element, u"material")));
  if (material == nullptr || material->index >= static_cast<KIV::uint32>(ResourceManager::kTableSize)) return true;
  // Values are written directly into the shared entry and checked only at the end. Fields the
  // element does not mention keep what the entry held, also when a material appears twice or the
  // file is loaded again.
  Terrain& terrain = m_resources.GetTerrains()[material->index];
  terrain.material = *material;
  bool cutFrictionGiven = false;
  // Child elements with unknown names are passed over, and the last of a repeated element wins.
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (IsNamed(child, "fFriction")) {
      terrain.friction = ElementNumber(child);
    } else if (IsNamed(child, "fCutFriction")) {
      terrain.cutFriction = ElementNumber(child);
      cutFrictionGiven = true;
    } else if (IsNamed(child, "fMinSpeed")) {
      // The file gives km/h and the table holds m/s: 90 becomes 25.
      terrain.frictionMinSpeed = ElementNumber(child) / 3.6f;
    } else if (IsNamed(child, "fMaxSpeed")) {
      terrain.frictionMaxSpeed = ElementNumber(child) / 3.6f;
    } else if (IsNamed(child, "fBumpIntensity")) {
      // The intensity is scaled down on reading: 0.5 in the file is stored as 0.1.
      terrain.bumpIntensity = ElementNumber(child) * 0.2f;
    } else if (IsNamed(child, "fBumpLength")) {
      terrain.bumpLength = ElementNumber(child);
    } else if (IsNamed(child, "MaxDirtPercentage")) {
      terrain.maxDirtPercentage = ElementNumber(child) / 100.0f;
    } else if (IsNamed(child, "TimeToMaxDirtMultiplier")) {
      terrain.timeToMaxDirtMultiplier = ElementNumber(child);
    } else if (IsNamed(child, "DirtType")) {
      ElementText(child, terrain.dirtType, sizeof terrain.dirtType);
    } else if (IsNamed(child, "UseBumpGenerator")) {
      const char* key = GetAttribute(child, u"key");
      if (key != nullptr && key[0] != '\0') {
        // A key no definition gave gets an empty entry: the terrain has no generator.
        TerrainBumpFunction** slot = m_resources.GetBumpGenerators().GetOrInsert(CObjectId(key));
        terrain.bumpGenerator = slot != nullptr ? *slot : nullptr;
      }
      const char* number = GetAttribute(child, u"multiplier");
      // A missing or empty number attribute leaves the field as it was. std::strtof accepts "nan"
      // and "inf", which is why these fields are in the finite check below.
      if (number != nullptr && number[0] != '\0') terrain.bumpGeneratorMultiplier = std::strtof(number, nullptr);
      const char* blending = GetAttribute(child, u"normalBlending");
      // Unlike the numbers, this flag is always set: without the attribute it becomes false.
      terrain.bumpGeneratorNormalBlending = blending != nullptr && EqualsNoCase(blending, "true");
      number = GetAttribute(child, u"normalBlendFactor");
      if (number != nullptr && number[0] != '\0') terrain.bumpGeneratorNormalBlendFactor = std::strtof(number, nullptr);
      number = GetAttribute(child, u"normalOffset");
      if (number != nullptr && number[0] != '\0') terrain.bumpGeneratorNormalOffset = std::strtof(number, nullptr);
      number = GetAttribute(child, u"normalMultiplier");
      if (number != nullptr && number[0] != '\0') terrain.bumpGeneratorNormalMultiplier = std::strtof(number, nullptr);
    } else if (IsNamed(child, "fLeanThreshold")) {
      terrain.leanThreshold = ElementNumber(child);
    } else if (IsNamed(child, "ForceFeedbackFriction")) {
      terrain.forceFeedbackFriction = ElementNumber(child);
    } else if (IsNamed(child, "SpeedWithHighestRumble")) {
      terrain.speedWithHighestRumble = ElementNumber(child);
      // An element without text reads as 0 and so also ends up as 1.
      if (terrain.speedWithHighestRumble == 0.0f) terrain.speedWithHighestRumble = 1.0f;
    }
  }
  // Done after the loop so that the order of the two elements does not matter. The flag, not the
  // value, decides: a given cut friction of 0 stays 0, while a missing one with friction 0.8
  // becomes 0.8.
  if (!cutFrictionGiven) terrain.cutFriction = terrain.friction;
  // A "nan" or "inf" makes the friction, the bumps or the suspension's compression NaN on this ground.
  const struct {
    const char* name;  // as the file gives it
    float value;
  } numbers[] = {{"fFriction", terrain.friction},
                 {"fCutFriction", terrain.cutFriction},
                 {"fMinSpeed", terrain.frictionMinSpeed},
                 {"fMaxSpeed", terrain.frictionMaxSpeed},
                 {"fBumpIntensity", terrain.bumpIntensity},
                 {"fBumpLength", terrain.bumpLength},
                 {"MaxDirtPercentage", terrain.maxDirtPercentage},
                 {"TimeToMaxDirtMultiplier", terrain.timeToMaxDirtMultiplier},
                 {"\"UseBumpGenerator\" attribute \"multiplier\"", terrain.bumpGeneratorMultiplier},
                 {"\"UseBumpGenerator\" attribute \"normalBlendFactor\"", terrain.bumpGeneratorNormalBlendFactor},
                 {"\"UseBumpGenerator\" attribute \"normalOffset\"", terrain.bumpGeneratorNormalOffset},
                 {"\"UseBumpGenerator\" attribute \"normalMultiplier\"", terrain.bumpGeneratorNormalMultiplier},
                 {"fLeanThreshold", terrain.leanThreshold},
                 {"ForceFeedbackFriction", terrain.forceFeedbackFriction},
                 {"SpeedWithHighestRumble", terrain.speedWithHighestRumble}};
  for (const auto& number : numbers) {
    if (std::isfinite(number.value)) continue;
    // Names of attributes already carry their quotes, so only plain element names are quoted here.
    const bool attribute = number.name[0] == '"';
    m_refusal = std::string("terrain \"") + GetAttribute(element, u"material") + "\" " + (attribute ? "" : "\"") +
                number.name + (attribute ? "" : "\"") + " is not a finite number";
    return true;
  }
  // The most dirt a wheel takes on this ground, in percent: the wheels' dirt levels are shares of 1
  // and one beyond it grew without end into NaN.
  if (!(terrain.maxDirtPercentage >= 0.0f && terrain.maxDirtPercentage <= 1.0f)) {
    m_refusal = std::string("terrain \"") + GetAttribute(element, u"material") +
                "\" \"MaxDirtPercentage\" is outside 0 to 100";
    return true;
  }
  return false;
}

}  // namespace Physics
