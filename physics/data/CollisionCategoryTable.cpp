/*
 * Keeps one append-only, process-wide table of named categories, where a category's index is its
 * position on arrival and its mask is the bit at that index. The constants below enter their names
 * during static initialisation, and the loader adds names from a file through the same FindOrAdd,
 * so a repeated name gets its existing bit.
 */
#include "physics/data/CollisionCategoryTable.h"

#include "xmllib/ZL_XmlDoc.h"

namespace Physics {

namespace {

// Built on first use, so that the initialisers below may run in any unit order.
KIV::CGrowableArray<CollisionCategory>& Table() {
  static KIV::CGrowableArray<CollisionCategory> s_table = [] {
    KIV::CGrowableArray<CollisionCategory> table;
    // Room for the full 64 is taken at once and FindOrAdd stops there, so later additions need not
    // move records whose addresses were already returned.
    table.Reserve(CollisionCategoryTable::kMaxCategories);
    return table;
  }();
  return s_table;
}

CollisionCategory Builtin(const char* name) {
  const CollisionCategory* found = CollisionCategoryTable::FindOrAdd(CObjectId(name));
  return found != nullptr ? *found : CollisionCategory{};
}

}  // namespace

const CollisionCategory* CollisionCategoryTable::Find(const CObjectId& id) {
  KIV::CGrowableArray<CollisionCategory>& table = Table();
  for (int i = table.Count() - 1; i >= 0; --i) {
    if (table[i].id == id) return &table[i];
  }
  return nullptr;
}

const CollisionCategory* CollisionCategoryTable::FindOrAdd(const CObjectId& id) {
  if (const CollisionCategory* found = Find(id)) return found;
  KIV::CGrowableArray<CollisionCategory>& table = Table();
  // Index 64 would shift past the mask's last bit, and it already means no category.
  if (table.Count() >= kMaxCategories) return nullptr;
  const auto index = static_cast<KIV::uint32>(table.Count());
  // The fourth name added gets index 3 and mask 1 << 3 = 8; the 64-bit one keeps the shift valid
  // up to index 63.
  if (!table.PushBack(CollisionCategory{id, index, KIV::uint64{1} << index})) return nullptr;
  return &table.Back();
}

int CollisionCategoryTable::Count() { return Table().Count(); }

// In this order: their indices are fixed.
const CollisionCategory g_collisionCategoryBender = Builtin("BENDER");
const CollisionCategory g_collisionCategoryYelder = Builtin("YELDER");
const CollisionCategory g_collisionCategoryRespawn = Builtin("RESPAWN");
const CollisionCategory g_collisionCategoryTrigger = Builtin("TRIGGER");
const CollisionCategory g_collisionCategoryKinematic = Builtin("KINEMATIC");
const CollisionCategory g_collisionCategoryKinematicZero = Builtin("KINEMATICZERO");
const CollisionCategory g_collisionCategoryDetachablePart = Builtin("DETACHABLEPART");
const CollisionCategory g_collisionCategoryRubberBand = Builtin("RUBBERBAND");
const CollisionCategory g_collisionCategoryNet = Builtin("NET");
const CollisionCategory g_collisionCategoryBarbedWire = Builtin("BARBEDWIRE");
const CollisionCategory g_collisionCategoryNoTerrainCollision = Builtin("NOTERRAINCOLLISION");
const CollisionCategory g_collisionCategoryLaunchingRamp = Builtin("LAUNCHINGRAMP");

bool CollisionBehaviourXmlLoader::LoadFile(const char* fileName) {
  CollisionBehaviourXmlLoader loader;
  // The result is inverted because Parse returns true on success, while this call returns true on
  // failure.
  return !loader.ParseFile(XMLParser::PathText(fileName != nullptr ? fileName : ""));
}

bool CollisionBehaviourXmlLoader::Parse(CZL_XmlElement* root) {
  if (root == nullptr) return false;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (KIV::StrCmp16(child->GetNameW(), u"CollisionBehaviourType") != 0) return false;
    if (!child->HasAttribute(u"id")) return false;
    // A name already present counts as success, so loading a file twice adds nothing.
    if (CollisionCategoryTable::FindOrAdd(CObjectId(GetAttribute(child, u"id"))) == nullptr) return false;
  }
  return true;
}

}  // namespace Physics
