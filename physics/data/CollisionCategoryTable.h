#pragma once
// The collision behaviour types: at most 64 named flags, each a bit of the 64-bit behaviour masks
// that physics records and objects carry. Twelve names are in the table before main, in a fixed
// order; "Data/Physics/CollisionBehaviourTypes.xml" adds the game's own.
#include "genericlib/CObjectId.h"
#include "genericlib/xml/XMLParser.h"
#include "kiv/core/GrowableArray.h"

namespace Physics {

struct CollisionCategory {
  CObjectId id;
  KIV::uint32 index = 64;  // 64: no category
  KIV::uint64 mask = 0;
};

class CollisionCategoryTable {
 public:
  static constexpr int kMaxCategories = 64;

  // The record of id (searched from the last); a new one when absent and the table is not full;
  // null when full.
  static const CollisionCategory* FindOrAdd(const CObjectId& id);
  // The record of id, or null.
  static const CollisionCategory* Find(const CObjectId& id);
  static int Count();
};

// The built-in categories, as found or added before main.
extern const CollisionCategory g_collisionCategoryBender;
extern const CollisionCategory g_collisionCategoryYelder;
extern const CollisionCategory g_collisionCategoryRespawn;
extern const CollisionCategory g_collisionCategoryTrigger;
extern const CollisionCategory g_collisionCategoryKinematic;
extern const CollisionCategory g_collisionCategoryKinematicZero;
extern const CollisionCategory g_collisionCategoryDetachablePart;
extern const CollisionCategory g_collisionCategoryRubberBand;
extern const CollisionCategory g_collisionCategoryNet;
extern const CollisionCategory g_collisionCategoryBarbedWire;
extern const CollisionCategory g_collisionCategoryNoTerrainCollision;
extern const CollisionCategory g_collisionCategoryLaunchingRamp;

// Reads a behaviour types file: any root; children "CollisionBehaviourType" with an "id" each.
class CollisionBehaviourXmlLoader : public XMLParser {
 public:
  // True on failure (a file that cannot be read, another child name, a missing id, a full table);
  // the names added before the failure stay.
  static bool LoadFile(const char* fileName);
  bool Parse(CZL_XmlElement* root) override;
};

}  // namespace Physics
