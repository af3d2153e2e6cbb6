/*
 * Builds the catalogue of materials and groups from two kinds of XML document. Each loader goes
 * through ParseNamed, and its Parse override then walks the root's children and calls AddMaterial
 * or AddGroup, so records enter one at a time and those added before a rejection stay. Materials
 * have to be loaded before a GroupsLoader is made, because it resolves member names in its own
 * copy of the list. A static revision counter tells holders of derived group data when to look
 * again.
 */
#include "physics/terrain/MaterialsCatalog.h"

#include <cstdio>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace CollisionLib {

namespace {

const KIV::LogContext& CollisionLog() {
  static const KIV::LogContext log("/Libs/CollisionLib");
  return log;
}

// True when the element's name is exactly `name`.
bool HasName(CZL_XmlElement* element, const char* name) {
  // An incomplete conversion counts as a different name, so a long name cannot match by its first
  // characters alone.
  char buffer[64];
  const char16_t* wide = element->GetNameW();
  if (wide == nullptr) return false;
  bool complete = true;
  ZLXmlText::Utf16ToLatin1(wide, buffer, sizeof buffer, &complete);
  return complete && std::strcmp(buffer, name) == 0;
}

bool ParseNamed(XMLParser& parser, const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return false;
  return parser.ParseFile(XMLParser::PathText(fileName));
}

}  // namespace

// Static, so it outlives each catalogue: data kept from a destroyed one does not meet a counter
// restarted at 0. Relaxed order makes the count atomic but does not publish group records to
// another thread.
std::atomic<KIV::uint32> MaterialsCatalog::s_groupsRevision{0};

MaterialsCatalog::MaterialsCatalog() {
  m_materials.Reserve(kMaxMaterials);
  m_groups.Reserve(kMaxGroups);
  s_groupsRevision.fetch_add(1, std::memory_order_relaxed);
}

MaterialsCatalog::~MaterialsCatalog() { s_groupsRevision.fetch_add(1, std::memory_order_relaxed); }

bool MaterialsCatalog::LoadMaterials(const char* fileName) {
  if (!m_materials.IsEmpty()) return true;
  MaterialsLoader loader(*this);
  const bool loaded = ParseNamed(loader, fileName);
  m_failedFile = loaded ? "" : (fileName != nullptr ? fileName : "");
  return loaded;
}

Material* MaterialsCatalog::AddMaterial(const CObjectId& id) {
  for (int i = m_materials.Count() - 1; i >= 0; --i) {
    if (m_materials[i].id == id) return &m_materials[i];
  }
  // Tested after the search, so a known identifier still gets its record when all 64 places are
  // taken.
  if (m_materials.Count() >= kMaxMaterials) return nullptr;
  Material record;
  record.id = id;
  record.index = static_cast<KIV::uint32>(m_materials.Count());
  // Widened before the shift: index 40 needs bit 40, beyond the range of a 32-bit int.
  record.bit = KIV::uint64(1) << record.index;
  if (!m_materials.PushBack(record)) return nullptr;
  return &m_materials.Back();
}

MaterialGroup* MaterialsCatalog::AddGroup(const CObjectId& id) {
  // Moved on even when the group exists already, because the caller may write members through the
  // returned record.
  s_groupsRevision.fetch_add(1, std::memory_order_relaxed);
  for (int i = m_groups.Count() - 1; i >= 0; --i) {
    if (m_groups[i].id == id) return &m_groups[i];
  }
  if (m_groups.Count() >= kMaxGroups) return nullptr;
  MaterialGroup record;
  record.id = id;
  record.index = static_cast<KIV::uint32>(m_groups.Count());
  record.bit = KIV::uint64(1) << record.index;
  if (!m_groups.PushBack(record)) return nullptr;
  return &m_groups.Back();
}

bool MaterialsLoader::Parse(CZL_XmlElement* root) {
  if (root == nullptr || !root->IsElement() || !HasName(root, "MaterialsList")) return false;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (!HasName(child, "Material") || !child->HasAttribute(u"id")) return false;
    const char* id = GetAttribute(child, u"id");
    if (id == nullptr || m_catalog.AddMaterial(CObjectId(id)) == nullptr) return false;
  }
  return true;
}

GroupsLoader::GroupsLoader(MaterialsCatalog& catalog) : m_catalog(catalog), m_materials(catalog.GetMaterials()) {}

bool GroupsLoader::LoadFile(const char* fileName) {
  m_message[0] = '\0';
  return ParseNamed(*this, fileName);
}

void GroupsLoader::Report(const char* format, const char* name) {
  // The format takes exactly one string. The finished message goes to the log as an argument, so a
  // percent sign in a name is not read as a format.
  std::snprintf(m_message, sizeof m_message, format, name);
  CollisionLog().Error("%s", m_message);
}

bool GroupsLoader::Parse(CZL_XmlElement* root) {
  if (root == nullptr || !root->IsElement() || !HasName(root, "MaterialsGroups")) return false;
  for (CZL_XmlElement* group = root->GetFirstChild(); group != nullptr; group = group->GetNext()) {
    if (!group->IsElement()) continue;
    if (!HasName(group, "Group") || !group->HasAttribute(u"id")) return false;
    char groupName[XMLParser::kAttributeBufferSize];
    const char* id = GetAttribute(group, u"id");
    std::snprintf(groupName, sizeof groupName, "%s", id != nullptr ? id : "");
    const CObjectId groupId(groupName);
    // Checked before AddGroup, which would return the existing record and let two definitions
    // merge. Groups from files loaded earlier count as well.
    if (m_catalog.FindGroup(groupId) != nullptr) {
      Report("Group \"%s\" specified multiple times", groupName);
      return false;
    }
    MaterialGroup* record = m_catalog.AddGroup(groupId);
    if (record == nullptr) {
      Report("Couldn't add group \"%s\". Were more than 64 groups specified?", groupName);
      return false;
    }
    for (CZL_XmlElement* member = group->GetFirstChild(); member != nullptr; member = member->GetNext()) {
      if (!member->IsElement()) continue;
      if (!HasName(member, "Material") || !member->HasAttribute(u"id")) return false;
      const char* materialName = GetAttribute(member, u"id");
      const CObjectId materialId(materialName);
      const Material* material = nullptr;
      for (int i = m_materials.Count() - 1; i >= 0 && material == nullptr; --i) {
        if (m_materials[i].id == materialId) material = &m_materials[i];
      }
      if (material == nullptr) {
        Report("Couldn't find material \"%s\"", materialName != nullptr ? materialName : "");
        return false;
      }
      // Materials with indices 0 and 3 give the mask 9; naming one twice changes nothing.
      record->members |= material->bit;
    }
  }
  return true;
}

}  // namespace CollisionLib
