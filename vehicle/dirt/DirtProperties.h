#pragma once
// The race's dirt properties: the dirt types the terrains leave on the wheels (with the speeds and
// times of dirtying and cleaning, and the terrain materials of each), the named dirty parts of a
// vehicle, the wet cleaning values and the parts' influence lists for the dirt graphics. Read from
// "Data/DirtProperties.xml"; the materials come from the physics terrains that name a dirt type.
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/xml/XMLParser.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace Physics {
class ResourceManager;
}

struct DirtTypeEntry {
  CObjectId id;
  KIV::int32 index = 0;
  KIV::uint64 bit = 0;
  float minSpeed = 0.0f;  // m/s
  float maxSpeed = 0.0f;  // m/s
  float timeToFullDirt = 1.0f;
  float timeToFullClean = 0.0f;
  KIV::int32 materialCount = 0;
  KIV::uint32 materials[64] = {};  // material indices
  KIV::uint64 materialMask = 0;
};

struct DirtPartEntry {
  CObjectId id;
  KIV::int32 index = 0;
  KIV::uint64 bit = 0;
};

struct DirtInfluence {
  CObjectId part;
  std::vector<float> values;
};

class DirtPropertiesStore {
 public:
  static constexpr int kMaxDirtTypes = 64;
  static constexpr int kMaxParts = 64;
  static constexpr int kPartNameCount = 8;
  static const char* const kPartNames[kPartNameCount];
  static constexpr float kDefaultFordDistance = 2.5132742f;

  DirtPropertiesStore();

  // The eight part names, the file, then the materials of every terrain (of the material source) that
  // names a known dirt type. False when the file cannot be read or is rejected (what was read stays).
  bool Init(const Physics::ResourceManager* materialSource, const char* fileName = "Data\\DirtProperties.xml");

  const DirtPartEntry* FindPart(const CObjectId& id) const;
  // Searched from the last entry back.
  DirtTypeEntry* FindDirtType(const CObjectId& id);
  const DirtTypeEntry* FindDirtType(const CObjectId& id) const;
  // A copy at the end; a full block grows to the larger of twice its count and 16.
  bool AppendDirtType(const DirtTypeEntry& entry);
  // The existing entry of that identifier, else a new one; null when 64 exist.
  DirtTypeEntry* AddDirtType(const CObjectId& id);
  DirtPartEntry* AddPart(const CObjectId& id);
  // Adds the material (index below 64) to the type's set.
  void AddMaterial(DirtTypeEntry& type, KIV::uint32 materialIndex);

  int GetDirtTypeCount() const { return m_dirtTypes.Count(); }
  const DirtTypeEntry& GetDirtType(int i) const { return m_dirtTypes[i]; }
  DirtTypeEntry& GetDirtType(int i) { return m_dirtTypes[i]; }
  int GetPartCount() const { return m_parts.Count(); }
  const std::vector<DirtInfluence>& GetInfluences() const { return m_influences; }
  std::vector<DirtInfluence>& GetInfluences() { return m_influences; }
  // The "DirtType" or "Ford" element whose values the last Init rejected, with the values it gave
  // ("" when none was): the values stay stored, and the dirt parts would compute with them.
  const std::string& GetRejection() const { return m_rejection; }
  void SetRejection(const std::string& rejection) { m_rejection = rejection; }

  // The wet cleaning values ("Ford").
  float fordMaxSpeed = 0.0f;  // m/s
  float fordTimeToClean = 1.0f;
  float fordDistanceToClean = kDefaultFordDistance;

 private:
  KIV::CGrowableArray<DirtTypeEntry> m_dirtTypes;
  KIV::CGrowableArray<DirtPartEntry> m_parts;
  std::vector<DirtInfluence> m_influences;
  std::string m_rejection;
};

class DirtPropertiesLoader : public XMLParser {
 public:
  explicit DirtPropertiesLoader(DirtPropertiesStore& store) : m_store(store) {}
  bool Parse(CZL_XmlElement* root) override;
  // Empties the list, then appends each comma-separated token, trimmed, as a number limited to 0-1
  // (a token that is not a finite number reads as 0).
  static void ReadFloatList(const char* text, std::vector<float>& list);

 private:
  bool ParseDirtType(CZL_XmlElement* element);
  bool ParseFord(CZL_XmlElement* element);
  bool ParseInfluences(CZL_XmlElement* element);
  bool Number(CZL_XmlElement* element, const char16_t* name, float& out);

  DirtPropertiesStore& m_store;
  bool m_fordRead = false;
};
