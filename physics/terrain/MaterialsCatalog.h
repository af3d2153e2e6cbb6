#pragma once
// CollisionLib::MaterialsCatalog: the program-wide list of collision materials (the surface kinds
// terrains, objects and wheels touch) and of material groups (named sets of materials, such as the
// sound of wheels per kind of surface). Both are identified by the CObjectId of their names and carry
// an index (0 to 63, in order of addition) and the bit 1 << index, so that a group's membership is one
// 64-bit mask. At most 64 of each exist, counted over every file loaded.
//
// Records never move once added (both arrays are reserved for 64 at construction), so terrains and
// followers keep plain pointers to materials.
#include <atomic>
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/xml/XMLParser.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"

namespace CollisionLib {

struct Material {
  CObjectId id;
  KIV::uint32 index = 0;
  KIV::uint64 bit = 0;
};

struct MaterialGroup {
  CObjectId id;
  KIV::uint32 index = 0;
  KIV::uint64 bit = 0;
  // OR of the bits of its materials, written right after AddGroup: the sound wheels keep a group's
  // members until the catalogue's groups revision moves, so a later write is not seen by them.
  KIV::uint64 members = 0;
};

class MaterialsCatalog {
 public:
  static constexpr int kMaxMaterials = 64;
  static constexpr int kMaxGroups = 64;

  MaterialsCatalog();
  ~MaterialsCatalog();
  MaterialsCatalog(const MaterialsCatalog&) = delete;
  MaterialsCatalog& operator=(const MaterialsCatalog&) = delete;

  // Does nothing (success) once any material exists; otherwise reads the materials file. False for an
  // empty name, a file that cannot be read, or rejected content (what was added before stays).
  bool LoadMaterials(const char* fileName);
  // The file of the last materials load that failed (empty when none did): every terrain, friction
  // and grip of the track is found through these materials.
  const char* GetFailedFile() const { return m_failedFile.c_str(); }

  // The existing record of that identifier, null when 64 exist, else a new record.
  Material* AddMaterial(const CObjectId& id);
  MaterialGroup* AddGroup(const CObjectId& id);

  // Searched from the end: with duplicates the last record wins. Null when absent.
  const Material* FindMaterial(const CObjectId& id) const { return FindLastById(m_materials, id); }
  const MaterialGroup* FindGroup(const CObjectId& id) const { return FindLastById(m_groups, id); }
  const Material* GetFirstMaterial() const { return m_materials.IsEmpty() ? nullptr : &m_materials[0]; }

  const KIV::CGrowableArray<Material>& GetMaterials() const { return m_materials; }
  const KIV::CGrowableArray<MaterialGroup>& GetGroups() const { return m_groups; }

  static MaterialsCatalog* GetInstance() { return KIV::TSingleton<MaterialsCatalog>::GetInstance(); }

  // Moves on whenever a catalogue is made or destroyed and with every AddGroup (a group's members are
  // written through the record it returns, as the groups loader does), so that a reader may keep what
  // it derived from the groups while the revision stays.
  static KIV::uint32 GetGroupsRevision() { return s_groupsRevision.load(std::memory_order_relaxed); }

 private:
  template <class T>
  static const T* FindLastById(const KIV::CGrowableArray<T>& array, const CObjectId& id) {
    for (int i = array.Count() - 1; i >= 0; --i) {
      if (array[i].id == id) return &array[i];
    }
    return nullptr;
  }

  KIV::CGrowableArray<Material> m_materials;
  KIV::CGrowableArray<MaterialGroup> m_groups;
  std::string m_failedFile;
  static std::atomic<KIV::uint32> s_groupsRevision;
};

// Reads "MaterialsList" documents into a catalogue.
class MaterialsLoader : public XMLParser {
 public:
  explicit MaterialsLoader(MaterialsCatalog& catalog) : m_catalog(catalog) {}
  bool Parse(CZL_XmlElement* root) override;

 private:
  MaterialsCatalog& m_catalog;
};

// Reads "MaterialsGroups" documents into a catalogue. Material names are looked up in a copy of the
// catalogue's materials taken when the loader is made; groups are added to the catalogue itself.
class GroupsLoader : public XMLParser {
 public:
  explicit GroupsLoader(MaterialsCatalog& catalog);
  bool Parse(CZL_XmlElement* root) override;

  // Loads one groups file into the catalogue; false like MaterialsCatalog::LoadMaterials.
  bool LoadFile(const char* fileName);

  // The text of the last failure reported to the log (empty when none).
  const char* GetLastMessage() const { return m_message; }

 private:
  void Report(const char* format, const char* name);

  MaterialsCatalog& m_catalog;
  KIV::CGrowableArray<Material> m_materials;
  char m_message[320] = {};
};

}  // namespace CollisionLib
