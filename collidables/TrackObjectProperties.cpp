// What a track object's 3D-object properties ("PhyMass", "PhyMaterial", "PhyShape" ...) make of its
// physics record, and the collision shape of its table entry.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "collidables/ClothManager.h"
#include "collidables/CollidableMath.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/World.h"

void CollidablesResolveMaterial(Physics::ObjectProperties& properties, const Physics::World* world);

namespace {

using Physics::CollisionCategory;

constexpr KIV::uint64 kPhyCategory = KIV::Hash64("PhyCategory");
constexpr KIV::uint64 kPhyMass = KIV::Hash64("PhyMass");
constexpr KIV::uint64 kPhyLinearDamping = KIV::Hash64("PhyLinearDamping");
constexpr KIV::uint64 kPhyAngularDamping = KIV::Hash64("PhyAngularDamping");
constexpr KIV::uint64 kPhyMaterial = KIV::Hash64("PhyMaterial");
constexpr KIV::uint64 kPhyType = KIV::Hash64("PhyType");
constexpr KIV::uint64 kPhyTrigger = KIV::Hash64("PhyTrigger");
constexpr KIV::uint64 kPhyShape = KIV::Hash64("PhyShape");
constexpr KIV::uint64 kPhyIgnoreCameraCollision = KIV::Hash64("PhyIgnoreCameraCollision");
constexpr KIV::uint64 kPhyGroupType = KIV::Hash64("PhyGroupType");
constexpr KIV::uint64 kPhyClothType = KIV::Hash64("PhyClothType");

constexpr KIV::int32 kGroupCamera = 0x40;
constexpr KIV::int32 kGroupDrivable = 0x80;

// The categories looked up on first use; the answer (possibly none) is kept.
struct LateCategory {
  const char* name;
  // Set before the search, so a name missing from the table is searched for once and from then on
  // answered by found and mask.
  bool looked = false;
  KIV::uint64 mask = 0;
  bool found = false;
  const LateCategory& Get() {
    if (!looked) {
      looked = true;
      const CollisionCategory* category = Physics::CollisionCategoryTable::Find(CObjectId(name));
      found = category != nullptr;
      mask = found ? category->mask : 0;
    }
    return *this;
  }
};
LateCategory g_collidableTrigger{"CollidableTrigger"};
LateCategory g_startBarrier{"StartBarrier"};
LateCategory g_raceBarrier{"RaceBarrier"};

const KIV::GVariant* Find(const KIV::CObject3d* object, KIV::uint64 hash) {
  return object != nullptr ? object->FindUserProperty(hash) : nullptr;
}

const char* TextOf(const KIV::GVariant* value) {
  if (value == nullptr) return nullptr;
  if (value->GetType() == KIV::kVariantString) return value->GetString().c_str();
  return nullptr;
}

// Writes out only when it returns true, so a missing property leaves the value the record already
// had. Text goes through strtof, which reads a leading number and gives 0 when there is none:
// "12.5kg" becomes 12.5, "heavy" becomes 0.
bool FloatOf(const KIV::GVariant* value, float& out) {
  if (value == nullptr) return false;
  switch (value->GetType()) {
    case KIV::kVariantReal: out = value->GetReal(); return true;
    case KIV::kVariantDouble: out = static_cast<float>(value->GetDouble()); return true;
    case KIV::kVariantInt: out = static_cast<float>(value->GetInt()); return true;
    case KIV::kVariantUInt: out = static_cast<float>(value->GetUInt()); return true;
    case KIV::kVariantString: out = std::strtof(value->GetString().c_str(), nullptr); return true;
    default: return false;
  }
}

bool BoolOf(const KIV::GVariant* value) {
  if (value == nullptr) return false;
  switch (value->GetType()) {
    case KIV::kVariantBool: return value->GetBool();
    case KIV::kVariantInt: return value->GetInt() != 0;
    case KIV::kVariantString: {
      const char* text = value->GetString().c_str();
      return strcasecmp(text, "true") == 0 || std::strcmp(text, "1") == 0;
    }
    default: return false;
  }
}

CObjectId IdOfText(const char* text) { return CObjectId(text); }

// The properties become a copy of a table entry, without its shape, keeping the object's id.
void CopyEntry(Physics::ObjectProperties& properties, const Physics::ObjectProperties& entry, const CObjectId& id) {
  // Replaces the whole record, so what earlier steps put into it is lost. The id argument must not
  // refer to properties.id, which is overwritten here before it is read.
  properties = entry;
  // CreateCollisionShape passes over an entry whose shape is already set, so a copied pointer
  // would tie the object to the other entry's shape.
  properties.shape = nullptr;
  properties.id = id;
}

struct ShapeName {
  const char* text;
  KIV::int32 code;
};
constexpr ShapeName kShapes[] = {{"BBox", 1},       {"Hemisphere", 2}, {"CMesh", 4},       {"Mesh", 4},
                                 {"ConvexHull", 8}, {"CapsuleY", 16},  {"CylinderX", 32},  {"Cone", 64},
                                 {"CylinderZ", 128}, {"CylinderY", 256}, {"CapsuleX", 512}, {"CapsuleZ", 1024}};

// The last vertex buffer of the mesh that carries positions, or null.
KIV::IVertexBuffer* PositionBuffer(const KIV::CMesh* mesh) {
  if (mesh == nullptr) return nullptr;
  for (int i = mesh->GetVertexBufferCount() - 1; i >= 0; --i) {
    KIV::IVertexBuffer* buffer = mesh->GetVertexBufferAt(i);
    if (buffer != nullptr && buffer->HasPositions()) return buffer;
  }
  return nullptr;
}

}  // namespace

void CollidableObjectManager::ForgetCategoryLookups() {
  // A fresh LateCategory with the old name has looked set to false, so the next Get searches
  // again. Without this, a category added to the table after a failed search would stay unfound.
  for (LateCategory* late : {&g_collidableTrigger, &g_startBarrier, &g_raceBarrier}) *late = LateCategory{late->name};
}

// The steps run in a fixed order, each on the record as the previous ones left it, and a missing
// property leaves its field alone. A table entry copied in step 1, 5 or 11 replaces the whole
// record, so it also overrides what came before: a PhyMass of 50 gives way to a mass of 20 in the
// entry that PhyMaterial names.
void CollidableObjectManager::ReadObjectProperties(Physics::ObjectProperties& properties,
                                                   const CDeformableCollidableObj3d& object) const {
  using namespace Physics;
  const KIV::CObject3d* object3d = object.GetObject3d();
  // Taken by value before the first step, because CopyEntry overwrites properties.id.
  const CObjectId id = properties.id;
  const CollidableObjectTable& table = GetObjectTable().PropertyMap;
  KIV::uint64& mask = properties.collisionBehaviourType;

  // 1.
  if (const char* category = TextOf(Find(object3d, kPhyCategory))) {
    if (const ObjectProperties* entry = table.Find(IdOfText(category))) CopyEntry(properties, *entry, id);
  }
  // 2-4.
  FloatOf(Find(object3d, kPhyMass), properties.mass);
  FloatOf(Find(object3d, kPhyLinearDamping), properties.linearDamping);
  FloatOf(Find(object3d, kPhyAngularDamping), properties.angularDamping);
  // 5.
  if (const char* material = TextOf(Find(object3d, kPhyMaterial))) {
    const CObjectId materialId = IdOfText(material);
    if (const ObjectProperties* entry = table.Find(materialId)) {
      CopyEntry(properties, *entry, id);
    } else {
      properties.materialId = materialId;
    }
    CollidablesResolveMaterial(properties, m_pWorld);
    // A light wooden fence is raised to 80: 25 becomes 80 and 120 stays. Mass 0 is left out, since
    // raising it would make step 12 mark a static fence as kinematic.
    if (properties.materialId == CObjectId("Wooden_Fence") && properties.mass != 0.0f && properties.mass < 80.0f) {
      properties.mass = 80.0f;
    }
  }
  // 6. Text only; compared case-sensitively.
  if (const char* type = TextOf(Find(object3d, kPhyType))) {
    // These fixed names are tried before the category table, so a table category called "Fade" is
    // not looked up here. Hemisphere sets a shape code instead of a mask bit, and step 8 can still
    // replace it.
    if (std::strcmp(type, "Bender") == 0) {
      mask |= g_collisionCategoryTrigger.mask | g_collisionCategoryBender.mask;
    } else if (std::strcmp(type, "Yelder") == 0) {
      mask |= g_collisionCategoryTrigger.mask | g_collisionCategoryYelder.mask;
    } else if (std::strcmp(type, "Hemisphere") == 0) {
      properties.collisionShapeType = 2;
    } else if (std::strcmp(type, "Respawn") == 0) {
      mask |= g_collisionCategoryTrigger.mask | g_collisionCategoryRespawn.mask;
    } else if (std::strcmp(type, "Ramp") == 0) {
      mask |= g_collisionCategoryLaunchingRamp.mask;
    } else if (std::strcmp(type, "Fade") == 0) {
      mask |= g_collisionCategoryTrigger.mask;
    } else if (const CollisionCategory* named = CollisionCategoryTable::Find(IdOfText(type))) {
      mask |= named->mask;
    }
  }
  // 7.
  if (const char* trigger = TextOf(Find(object3d, kPhyTrigger))) {
    if (std::strcmp(trigger, "Breakable") == 0 || std::strcmp(trigger, "NoCollision") == 0) {
      mask |= g_collisionCategoryTrigger.mask;
    }
    if (std::strcmp(trigger, "Deformable1") == 0 && g_collidableTrigger.Get().found) mask |= g_collidableTrigger.mask;
  }
  // 8.
  if (const char* shape = TextOf(Find(object3d, kPhyShape))) {
    for (const ShapeName& known : kShapes) {
      if (std::strcmp(shape, known.text) == 0) {
        properties.collisionShapeType = known.code;
        break;
      }
    }
  }
  // 9. Static objects that are no trigger stop the camera.
  if (properties.mass == 0.0f && (mask & g_collisionCategoryTrigger.mask) == 0) properties.collisionGroupType |= kGroupCamera;
  // Runs after the camera bit is set so that the property wins, also over a bit copied from a
  // table entry. The whole step has to follow steps 6 and 7, which can add the trigger bit it
  // tests.
  if (BoolOf(Find(object3d, kPhyIgnoreCameraCollision))) properties.collisionGroupType &= ~kGroupCamera;
  // 10.
  if (const char* group = TextOf(Find(object3d, kPhyGroupType))) {
    if (std::strcmp(group, "Ramp") == 0) {
      properties.collisionGroupType |= kGroupDrivable;
      mask |= g_collisionCategoryLaunchingRamp.mask;
    } else if (std::strcmp(group, "Drivable") == 0) {
      properties.collisionGroupType |= kGroupDrivable;
    } else if (std::strcmp(group, "StartBarrier") == 0 || std::strcmp(group, "RaceBarrier") == 0) {
      // Only the two barrier names get here, so the first letter tells them apart. When the
      // category does not exist, the kinematic bit is not added either.
      LateCategory& barrier = group[0] == 'S' ? g_startBarrier : g_raceBarrier;
      if (barrier.Get().found) mask |= g_collisionCategoryKinematic.mask | barrier.mask;
    }
  }
  // 11. A pole of a cloth type: the first type of that name, whatever its case.
  if (const char* clothType = TextOf(Find(object3d, kPhyClothType))) {
    if (const PhysicsAnimators::ClothManager::ClothDictionary* cloths = PhysicsAnimators::GetClothDictionary()) {
      for (const PhysicsAnimators::ClothManager::ClothProperties& type : cloths->Cloth) {
        const char* flag = type.Flag.c_str();
        if (flag == nullptr || strcasecmp(flag, clothType) != 0) continue;
        if (!type.InheritPhysicsFrom.IsEmpty()) {
          // This copy drops the mask and group bits gathered so far, which is why the type's own
          // mask is added after it.
          if (const ObjectProperties* entry = table.Find(type.InheritPhysicsFrom)) CopyEntry(properties, *entry, id);
        }
        mask |= type.GetMask();
        break;
      }
    }
  }
  // 12.
  if (properties.mass > 0.0f && (mask & g_collisionCategoryKinematicZero.mask) == 0) {
    // Tested last so that it sees the final mass, which the copy in step 11 may have changed. Mass
    // 0 gains no kinematic bit here, though step 10 may have given it one.
    mask |= g_collisionCategoryKinematic.mask;
  }
}

bool CollidableObjectManager::IsClothBehaviour(KIV::uint64 mask) {
  return PhysicsAnimators::ClothManager::AnyTypeMatchesMask(mask);
}

// Vertices keep their places in the array, because the indices refer to them by number. A null
// mesh leaves both arrays untouched, and the caller builds no shape from an empty index array.
void CollidableObjectManager::FillMeshShape(const KIV::CMesh* mesh, const KIV::GVector3& origin,
                                            Physics::MeshCollisionShapeProperties& meshProperties) {
  if (KIV::IVertexBuffer* buffer = PositionBuffer(mesh)) {
    const int n = static_cast<int>(buffer->GetNumElements());
    if (meshProperties.vertices.Resize(n)) {
      if (void* data = buffer->LockData(KIV::kLockRead)) {
        for (int i = 0; i < n; ++i) {
          float p[3];
          buffer->GetPosition(data, static_cast<KIV::uint32>(i), p);
          meshProperties.vertices[i] = {p[0] - origin.x, p[1] - origin.y, p[2] - origin.z};
        }
        buffer->UnlockData();
      }
    }
  }
  KIV::CIndexBuffer* indices = mesh != nullptr ? mesh->GetIndexBuffer() : nullptr;
  if (indices != nullptr && indices->Lock(KIV::kLockRead) != nullptr) {
    const int count = static_cast<int>(indices->GetIndexCount());
    if (meshProperties.indices.Resize(count)) {
      for (int i = 0; i < count; ++i) meshProperties.indices[i] = indices->GetIndex(static_cast<KIV::uint32>(i));
    }
    indices->Unlock();
  }
}

// A hull needs only the points, not their numbering, so a vertex whose position cannot be read is
// simply left out. Clearing first means that a null mesh or a failed lock yields an empty array,
// which the caller tests for.
void CollidableObjectManager::CollectHullVertices(const KIV::CMesh* mesh, const KIV::GVector3& centre,
                                                  KIV::CGrowableArray<KIV::GVector3>& vertices) {
  vertices.Clear();
  KIV::IVertexBuffer* buffer = PositionBuffer(mesh);
  if (buffer == nullptr) return;
  void* data = buffer->LockData(KIV::kLockRead);
  if (data == nullptr) return;
  for (KIV::uint32 i = 0; i < buffer->GetNumElements(); ++i) {
    float p[3];
    if (buffer->GetPosition(data, i, p)) vertices.PushBack({p[0] - centre.x, p[1] - centre.y, p[2] - centre.z});
  }
  buffer->UnlockData();
}

// Works on the table entry, not on the object: objects with the same id share one shape, and the
// box, scale and mesh come from whichever object gets here first. While the entry's shape is still
// null, the next call tries again.
void CollidableObjectManager::CreateCollisionShape(const CDeformableCollidableObj3d& object) {
  using namespace Physics;
  ObjectProperties* entry = GetObjectTable().PropertyMap.Find(CollidableIdOf(object));
  if (entry == nullptr || entry->shape != nullptr || m_pWorld == nullptr) return;
  if (entry->collisionShapeProperties != nullptr) {
    entry->shape = m_pWorld->CreateCollisionShape(*entry->collisionShapeProperties, -10000.0f);
    return;
  }
  const KIV::GMatrix& matrix = object.GetCurrentTransform();
  const float det = AxisDeterminant(matrix);
  // A determinant within 1e-8 of zero gives sign 0 and with it three zero scales. Otherwise the
  // scales come from the row lengths: rows (2,0,0), (0,1,0) and (0,0,3) have determinant 6 and
  // give 2, 1 and 3.
  const float sign = det > 1e-8f ? 1.0f : (det < -1e-8f ? -1.0f : 0.0f);
  float s[3];
  for (int r = 0; r < 3; ++r) {
    s[r] = sign * std::sqrt(matrix.m[r][0] * matrix.m[r][0] + matrix.m[r][1] * matrix.m[r][1] +
                            matrix.m[r][2] * matrix.m[r][2]);
  }
  // An empty box leaves these zeros in place, so the centre and the extents become 0 instead of
  // depending on what an empty box holds.
  float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
  const KIV::CAABoundingBox& box = object.GetCollisionBox();
  if (!box.IsEmpty()) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = box.GetMin()[i];
      hi[i] = box.GetMax()[i];
    }
  }
  const KIV::GVector3 centre{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
  const KIV::uint64 placedAtOrigin = g_collisionCategoryYelder.mask | g_collisionCategoryBender.mask;
  if (UsesPooledShape(*entry)) {
    if (entry->collisionShapeType == 4) {
      MeshCollisionShapeProperties mesh;
      FillMeshShape(object.GetRepresentativeMesh(), KIV::GVector3{}, mesh);
      if (mesh.indices.Count() > 0) entry->shape = m_pWorld->CreateCollisionShape(mesh, -10000.0f);
      return;
    }
    BoxCollisionShapeProperties description;
    description.size = {(hi[0] - lo[0]) * s[0], (hi[1] - lo[1]) * s[1], (hi[2] - lo[2]) * s[2]};
    entry->shape = m_pWorld->CreateCollisionShape(description, -10000.0f);
    // Yelder and Bender entries keep a zero offset. Others get the negated centre: a box from
    // (-1,0,-2) to (3,2,2) gives (-1,-1,0).
    if ((entry->collisionBehaviourType & placedAtOrigin) != 0) {
      entry->graphicOriginOffset = {};
    } else {
      entry->graphicOriginOffset = {-centre.x, -centre.y, -centre.z};
    }
    return;
  }
  ConvexHullCollisionShapeProperties hull;
  if (IsClothBehaviour(entry->collisionBehaviourType)) {
    // graphicOriginOffset comes in as a fraction of the half extents and leaves as a distance.
    // With hy = 2 and an offset y of -1, o.y is -2, the corners lie at y 0 and 4, and the stored
    // offset y becomes 0. Doing this twice to one entry would scale a distance as though it were a
    // fraction; the shape test at the top prevents that once a shape exists.
    const float hx = (hi[0] - lo[0]) * s[0] / 2.0f, hy = (hi[1] - lo[1]) * s[1] / 2.0f, hz = (hi[2] - lo[2]) * s[2] / 2.0f;
    const KIV::GVector3 o{entry->graphicOriginOffset.x * hx, entry->graphicOriginOffset.y * hy,
                          entry->graphicOriginOffset.z * hz};
    // Four of the eight corners: x and z change sign together, so the hull is a flat upright
    // rectangle across the diagonal of the box.
    hull.vertices.PushBack({-hx - o.x, -hy - o.y, -hz - o.z});
    hull.vertices.PushBack({hx - o.x, -hy - o.y, hz - o.z});
    hull.vertices.PushBack({-hx - o.x, hy - o.y, -hz - o.z});
    hull.vertices.PushBack({hx - o.x, hy - o.y, hz - o.z});
    entry->graphicOriginOffset = {0.0f, hull.vertices[0].y, 0.0f};
    entry->shape = m_pWorld->CreateCollisionShape(hull, -10000.0f);
    return;
  }
  // The vertices are shifted by the negated centre and the offset below records the same shift, so
  // both must use one centre.
  CollectHullVertices(object.GetRepresentativeMesh(), centre, hull.vertices);
  if (hull.vertices.Count() > 0) entry->shape = m_pWorld->CreateCollisionShape(hull, -10000.0f);
  entry->graphicOriginOffset = {-centre.x, -centre.y, -centre.z};
}
