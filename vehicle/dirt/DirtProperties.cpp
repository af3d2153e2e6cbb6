/*
 * Loads the dirt properties XML into the store, then links terrain materials to dirt types by the
 * type name each terrain carries. Init registers the fixed part names, runs the loader and matches
 * materials last, because a material can only join a type that already exists. The loader writes
 * straight into the store while it walks the root's children, so a parse that stops early leaves
 * behind what it stored up to then. Dirt types and parts each get an index and a matching single
 * bit in a 64-bit mask, which is why both are capped at 64.
 */
#include "vehicle/dirt/DirtProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "physics/data/PhysicsXml.h"
#include "physics/data/ResourceManager.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "xmllib/ZL_XmlDoc.h"

using Physics::xml::IsNamed;

// Order matters: in an empty store a name's position becomes its part index and bit, so
// "TreadFrontLeft" gets 0 and "RimRearRight" gets 7. DirtComponent uses that index as the slot
// number.
const char* const DirtPropertiesStore::kPartNames[kPartNameCount] = {
    "TreadFrontLeft", "TreadRearLeft", "TreadFrontRight", "TreadRearRight",
    "RimFrontLeft",   "RimRearLeft",   "RimFrontRight",   "RimRearRight",
};

DirtPropertiesStore::DirtPropertiesStore() {
  // Room for the full cap is asked for up front, so that AddDirtType can hand out entry pointers
  // that later additions do not move.
  m_dirtTypes.Reserve(kMaxDirtTypes);
  m_parts.Reserve(kMaxParts);
}

bool DirtPropertiesStore::Init(const Physics::ResourceManager* materialSource, const char* fileName) {
  // AddPart returns an existing entry for a known name, so a second Init adds no duplicates.
  for (const char* name : kPartNames) AddPart(CObjectId(name));
  m_rejection.clear();
  DirtPropertiesLoader loader(*this);
  const bool read = fileName != nullptr && loader.ParseFile(DirtPropertiesLoader::PathText(fileName));
  // Runs even when the file was rejected or no file name was given: the types stored by then still
  // receive their materials.
  if (materialSource != nullptr) {
    const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
    for (const CollisionLib::Material& material : catalog->GetMaterials()) {
      // Guards the terrain lookup below, which is valid only for indices inside the resource
      // manager's table.
      if (material.index >= static_cast<KIV::uint32>(Physics::ResourceManager::kTableSize)) continue;
      const Physics::Terrain& terrain = materialSource->GetTerrain(static_cast<int>(material.index));
      // One byte longer than the field and zero-filled, so the copied name ends in a null even
      // when the terrain uses the full length.
      char name[Physics::Terrain::kDirtTypeLength + 1] = {};
      std::memcpy(name, terrain.dirtType, Physics::Terrain::kDirtTypeLength);
      if (DirtTypeEntry* type = FindDirtType(CObjectId(name))) AddMaterial(*type, material.index);
    }
  }
  return read;
}

const DirtPartEntry* DirtPropertiesStore::FindPart(const CObjectId& id) const {
  for (int i = 0; i < m_parts.Count(); ++i) {
    if (m_parts[i].id == id) return &m_parts[i];
  }
  return nullptr;
}

DirtTypeEntry* DirtPropertiesStore::FindDirtType(const CObjectId& id) {
  // Going backwards lets the newest entry win when AppendDirtType has added a second one with the
  // same identifier.
  for (int i = m_dirtTypes.Count() - 1; i >= 0; --i) {
    if (m_dirtTypes[i].id == id) return &m_dirtTypes[i];
  }
  return nullptr;
}

const DirtTypeEntry* DirtPropertiesStore::FindDirtType(const CObjectId& id) const {
  // The cast is sound because the other overload only searches, and the result goes back to being
  // const here.
  return const_cast<DirtPropertiesStore*>(this)->FindDirtType(id);
}

// Stores the entry as given: the duplicate check, index and bit are AddDirtType's work. A full
// block grows from 0 to 16, or from 16 to 32, and growth can move entries, so earlier pointers
// should not be kept across it.
bool DirtPropertiesStore::AppendDirtType(const DirtTypeEntry& entry) {
  if (m_dirtTypes.Count() == m_dirtTypes.Capacity() && !m_dirtTypes.Reserve(std::max(2 * m_dirtTypes.Count(), 16))) {
    return false;
  }
  return m_dirtTypes.PushBack(entry);
}

DirtTypeEntry* DirtPropertiesStore::AddDirtType(const CObjectId& id) {
  if (DirtTypeEntry* existing = FindDirtType(id)) return existing;
  if (m_dirtTypes.Count() >= kMaxDirtTypes) return nullptr;
  DirtTypeEntry entry;
  entry.id = id;
  entry.index = m_dirtTypes.Count();
  // The count check above keeps the index at 63 or less, so the shift stays within the 64-bit
  // mask.
  entry.bit = KIV::uint64{1} << entry.index;
  if (!AppendDirtType(entry)) return nullptr;
  return &m_dirtTypes[m_dirtTypes.Count() - 1];
}

DirtPartEntry* DirtPropertiesStore::AddPart(const CObjectId& id) {
  for (int i = 0; i < m_parts.Count(); ++i) {
    if (m_parts[i].id == id) return &m_parts[i];
  }
  if (m_parts.Count() >= kMaxParts) return nullptr;
  DirtPartEntry entry;
  entry.id = id;
  entry.index = m_parts.Count();
  entry.bit = KIV::uint64{1} << entry.index;
  if (!m_parts.PushBack(entry)) return nullptr;
  return &m_parts[m_parts.Count() - 1];
}

void DirtPropertiesStore::AddMaterial(DirtTypeEntry& type, KIV::uint32 materialIndex) {
  if (materialIndex >= 64) return;
  const KIV::uint64 bit = KIV::uint64{1} << materialIndex;
  // The mask test admits each material once. With indices below 64 that also bounds materialCount
  // to 64, the size of the materials array.
  if ((type.materialMask & bit) != 0) return;
  type.materials[type.materialCount++] = materialIndex;
  type.materialMask |= bit;
}

// Success means the attribute is present, not that its text is a sensible number; callers judge
// the value. When it is missing, out is left alone.
bool DirtPropertiesLoader::Number(CZL_XmlElement* element, const char16_t* name, float& out) {
  if (!element->HasAttribute(name)) return false;
  float value = 0.0f;
  GetAttributeReal(element, name, &value);
  out = value;
  return true;
}

bool DirtPropertiesLoader::Parse(CZL_XmlElement* root) {
  if (root == nullptr || !root->IsElement() || !IsNamed(root, "DirtProperties")) return false;
  if (!Physics::xml::HasChildElement(root)) return false;
  // Cleared per parse, so the limit of one "Ford" element applies to each document rather than to
  // the loader's lifetime.
  m_fordRead = false;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    // Stays false for an element name not listed below, so an unknown element ends the parse and
    // its later siblings go unread. Nodes that are not elements were skipped above.
    bool ok = false;
    if (IsNamed(child, "DirtType")) {
      ok = ParseDirtType(child);
    } else if (IsNamed(child, "Ford")) {
      ok = ParseFord(child);
    } else if (IsNamed(child, "Influences")) {
      ok = ParseInfluences(child);
    }
    if (!ok) return false;
  }
  return true;
}

bool DirtPropertiesLoader::ParseDirtType(CZL_XmlElement* element) {
  if (!element->HasAttribute(u"id")) return false;
  // A repeated id yields the existing entry, whose values are then overwritten; null means the 64
  // types are used up.
  DirtTypeEntry* type = m_store.AddDirtType(CObjectId(GetAttribute(element, u"id")));
  if (type == nullptr) return false;
  float minSpeed = 0.0f;
  float maxSpeed = 0.0f;
  float toDirt = 0.0f;
  float toClean = 0.0f;
  if (!Number(element, u"minSpeed", minSpeed) || !Number(element, u"maxSpeed", maxSpeed) ||
      !Number(element, u"timeToMaxDirt", toDirt) || !Number(element, u"timeToMaxClean", toClean)) {
    return false;
  }
  // The file gives km/h and the store keeps m/s: 36 becomes 10.
  type->minSpeed = minSpeed / 3.6f;
  type->maxSpeed = maxSpeed / 3.6f;
  type->timeToFullDirt = toDirt;
  type->timeToFullClean = toClean;
  // Stored first, judged after (NaN fails every comparison).
  const bool sound = type->minSpeed >= 0.0f && type->minSpeed <= type->maxSpeed && type->timeToFullDirt > 0.0f &&
                     std::isfinite(type->maxSpeed) && std::isfinite(type->timeToFullDirt) &&
                     std::isfinite(type->timeToFullClean);
  if (!sound) {
    char values[160];
    std::snprintf(values, sizeof values, "minSpeed %g, maxSpeed %g, timeToMaxDirt %g, timeToMaxClean %g", minSpeed,
                  maxSpeed, toDirt, toClean);
    // Quotes the numbers as the file gave them, before conversion. The false result stops the
    // parse, so one parse records at most one rejection.
    m_store.SetRejection("\"DirtType\" \"" + std::string(GetAttribute(element, u"id")) + "\" gives " + values +
                         " (a finite minSpeed from 0 to maxSpeed and a timeToMaxDirt above 0 are needed)");
  }
  return sound;
}

bool DirtPropertiesLoader::ParseFord(CZL_XmlElement* element) {
  if (m_fordRead) return false;
  m_fordRead = true;
  float speed = 0.0f;
  float time = 0.0f;
  float distance = 0.0f;
  if (!Number(element, u"maxSpeed", speed) || !Number(element, u"timeToMaxClean", time) ||
      !Number(element, u"distanceToCleanWheelThread", distance)) {
    return false;
  }
  // Stored before the check, as for dirt types, so rejected values remain readable in the store.
  m_store.fordMaxSpeed = speed / 3.6f;
  m_store.fordTimeToClean = time;
  m_store.fordDistanceToClean = distance;
  const bool sound = speed >= 0.0f && time > 0.0f && distance >= 0.0f && std::isfinite(speed) && std::isfinite(time) &&
                     std::isfinite(distance);
  if (!sound) {
    char values[160];
    std::snprintf(values, sizeof values, "maxSpeed %g, timeToMaxClean %g, distanceToCleanWheelThread %g", speed, time,
                  distance);
    m_store.SetRejection(std::string("\"Ford\" gives ") + values +
                         " (finite values, a maxSpeed and a distance of 0 or more and a time above 0 are needed)");
  }
  return sound;
}

bool DirtPropertiesLoader::ParseInfluences(CZL_XmlElement* element) {
  // Lists are appended without looking for an earlier one of the same part. A malformed child
  // fails the parse, but the lists before it are kept.
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (!IsNamed(child, "Part") || !child->HasAttribute(u"name") || !child->HasAttribute(u"influences")) return false;
    DirtInfluence influence;
    influence.part = CObjectId(GetAttribute(child, u"name"));
    ReadFloatList(GetAttribute(child, u"influences"), influence.values);
    m_store.GetInfluences().push_back(std::move(influence));
  }
  return true;
}

void DirtPropertiesLoader::ReadFloatList(const char* text, std::vector<float>& list) {
  list.clear();
  if (text == nullptr) return;
  // Only the first 255 characters count; text beyond them is ignored.
  std::string all(text, std::min<std::size_t>(std::strlen(text), 255));
  std::size_t start = 0;
  // Runs once more than there are commas, so "0.5, 2,,x" gives 0.5, 1, 0, 0 and an empty text
  // gives a single 0. Only a null text leaves the list empty.
  for (;;) {
    const std::size_t comma = all.find(',', start);
    std::string token = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t first = token.find_first_not_of(" \t\r\n");
    const std::size_t last = token.find_last_not_of(" \t\r\n");
    token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    // strtod leaves end at the start when it converts nothing, which maps to 0. A double such as
    // 1e300 is finite but too large for a float, hence the second finite test before the clamp.
    const float number = end != token.c_str() && std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    list.push_back(std::clamp(std::isfinite(number) ? number : 0.0f, 0.0f, 1.0f));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}
