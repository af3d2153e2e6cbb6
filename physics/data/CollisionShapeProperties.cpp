/*
 * Gives the shape records their deletion, cloning and reflection. Simple shapes clone through
 * their copy constructors, while compounds, which hold pointers to child records, are walked by
 * hand because loaded data can make them share children or contain themselves. Each GetMetadata
 * fills its class description on the first call and returns the same static object afterwards; a
 * derived class asks the root's GetMetadata for its parent, so the root is described first.
 */
#include "physics/data/CollisionShapeProperties.h"

#include "genericlib/MemoryHelpers.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

CompoundCollisionShapeProperties::~CompoundCollisionShapeProperties() {
  // Every record reachable below this one, once; the children of nested compounds are taken over
  // first, so that no destructor meets a record twice (the data can make entries refer to records
  // read elsewhere in the file, this one included).
  KIV::CGrowableArray<CollisionShapeProperties*> pending;
  // Records already collected for deletion. With children B, B and this record itself, the first B
  // is collected, the second is found here and skipped, and this record is skipped too, so B is
  // deleted once.
  KIV::CGrowableArray<CollisionShapeProperties*> reached;
  // Pushed last to first, so that popping from the back visits the children in their stored order.
  for (int i = childCollisionShapeProperties.Count(); i-- > 0;) pending.PushBack(childCollisionShapeProperties[i]);
  childCollisionShapeProperties.Free();
  while (!pending.IsEmpty()) {
    CollisionShapeProperties* node = pending.Back();
    pending.PopBack();
    if (node == nullptr || node == this || reached.Find(node) >= 0) continue;
    reached.PushBack(node);
    if (auto* compound = dynamic_cast<CompoundCollisionShapeProperties*>(node)) {
      for (int i = compound->childCollisionShapeProperties.Count(); i-- > 0;) {
        pending.PushBack(compound->childCollisionShapeProperties[i]);
      }
      // Emptied before any deletion, so the nested compound's own destructor finds no children and
      // deletes nothing further.
      compound->childCollisionShapeProperties.Free();
    }
  }
  for (CollisionShapeProperties* node : reached) MemDelete(node);
  reached.Free();
  pending.Free();
}

// Copy-constructs a record of the named class, so a new member of a simple shape needs no change
// here. The compound is absent from the list because its copy constructor is deleted.
#define PHYSICS_SHAPE_CLONE(Name) \
  CollisionShapeProperties* Name::Clone() const { return MemNew<Name>(*this); }
PHYSICS_SHAPE_CLONE(CollisionShapeProperties)
PHYSICS_SHAPE_CLONE(BoxCollisionShapeProperties)
PHYSICS_SHAPE_CLONE(SphereCollisionShapeProperties)
PHYSICS_SHAPE_CLONE(ConvexHullCollisionShapeProperties)
PHYSICS_SHAPE_CLONE(MeshCollisionShapeProperties)
PHYSICS_SHAPE_CLONE(ScaledMeshCollisionShapeProperties)
PHYSICS_SHAPE_CLONE(CapsuleCollisionShapeProperties)
PHYSICS_SHAPE_CLONE(CylinderCollisionShapeProperties)
PHYSICS_SHAPE_CLONE(ConeCollisionShapeProperties)
#undef PHYSICS_SHAPE_CLONE

namespace {

// Compounds of data that refer back to themselves are cut at this depth.
constexpr int kMaxCompoundCloneDepth = 16;

// Null gives null, and a simple shape its own Clone. Nested compounds recurse here rather than
// through their virtual Clone, which would start again at depth 0 and never reach the limit on
// data that contains itself. A child listed twice becomes two separate copies.
CollisionShapeProperties* CloneShapeBounded(const CollisionShapeProperties* shape, int depth) {
  const auto* compound = dynamic_cast<const CompoundCollisionShapeProperties*>(shape);
  if (compound == nullptr) return shape != nullptr ? shape->Clone() : nullptr;
  // The outermost compound is at depth 0, so 16 levels (0 to 15) are copied; a compound that
  // contains only itself yields a chain of 16, the innermost empty. Simple shapes have returned
  // above, so they are still cloned at depth 16.
  if (depth >= kMaxCompoundCloneDepth) return nullptr;
  auto* copy = MemNew<CompoundCollisionShapeProperties>();
  if (copy == nullptr) return nullptr;
  // Copied by hand, since there is no copy constructor to do it: a member added to the compound or
  // to its base must be copied here too.
  copy->preferGfxDataIfAvailable = compound->preferGfxDataIfAvailable;
  for (const CollisionShapeProperties* child : compound->childCollisionShapeProperties) {
    // Null entries and compounds past the limit are left out, so the copy can have fewer children
    // than the source; the rest keep their order.
    if (CollisionShapeProperties* clone = CloneShapeBounded(child, depth + 1)) {
      copy->childCollisionShapeProperties.PushBack(clone);
    }
  }
  return copy;
}

}  // namespace

CollisionShapeProperties* CompoundCollisionShapeProperties::Clone() const { return CloneShapeBounded(this, 0); }

PHYSICS_STATIC_CLASS_ID(CollisionShapeProperties, "CollisionShapeProperties")
PHYSICS_STATIC_CLASS_ID(BoxCollisionShapeProperties, "Box")
PHYSICS_STATIC_CLASS_ID(SphereCollisionShapeProperties, "Sphere")
PHYSICS_STATIC_CLASS_ID(ConvexHullCollisionShapeProperties, "ConvexHull")
PHYSICS_STATIC_CLASS_ID(MeshCollisionShapeProperties, "Mesh")
PHYSICS_STATIC_CLASS_ID(ScaledMeshCollisionShapeProperties, "ScaledMesh")
PHYSICS_STATIC_CLASS_ID(CapsuleCollisionShapeProperties, "Capsule")
PHYSICS_STATIC_CLASS_ID(CylinderCollisionShapeProperties, "Cylinder")
PHYSICS_STATIC_CLASS_ID(ConeCollisionShapeProperties, "Cone")
PHYSICS_STATIC_CLASS_ID(CompoundCollisionShapeProperties, "Compound")

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CollisionShapeProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<CollisionShapeProperties> s_instancer;
  static KIV::Metadata::ActionContainer<CollisionShapeProperties> s_actions;
  // The root has no parent and a type key of 0, and it names the "type" attribute; derived classes
  // pass a parent and their own key, and null in place of that name.
  static KIV::Metadata::Class s_class(sizeof(CollisionShapeProperties), nullptr, 0,
                                      "Physics::CollisionShapeProperties", nullptr, 0, "type", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  // The language constructs the statics once, but without this test the assignments below would
  // run again at each call.
  if (build.First()) {
    MakeClassIdProperty<CollisionShapeProperties>(s_properties[0], "type");
    MakeProperty<GBool>(s_properties[1], "preferGfxDataIfAvailable",
                        PHYSICS_MEMBER(CollisionShapeProperties, preferGfxDataIfAvailable), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// A shape class under the root: its instancer, its class identifier as the type key, its properties.
#define PHYSICS_SHAPE_METADATA(Record, Count, ...)                                                            \
  KIV::Metadata::Class* Record::GetMetadata() {                                                               \
    static constinit KIV::Metadata::BuildOnce s_built;                                                       \
    const KIV::Metadata::BuildGuard build(s_built);                                                          \
    static KIV::Metadata::InstancerImpl<Record> s_instancer;                                                  \
    static KIV::Metadata::ActionContainer<Record> s_actions;                                                  \
    static KIV::Metadata::Class s_class(sizeof(Record), nullptr, 0, "Physics::" #Record,                       \
                                        CollisionShapeProperties::GetMetadata(), GetStaticClassID().ToUInt64(), \
                                        nullptr, &s_instancer, &s_actions);                                  \
    static KIV::Metadata::Property s_properties[Count];                                                      \
    if (build.First()) {                                                                                     \
      using C = Record;                                                                                       \
      KIV::Metadata::Property* p = s_properties;                                                             \
      __VA_ARGS__                                                                                            \
      s_class.SetProperties(s_properties, Count);                                                            \
    }                                                                                                        \
    return &s_class;                                                                                         \
  }

// Count sizes s_properties while p steps through it once per Make call, so the two must agree: the
// mesh has Count 2, with vertices in slot 0 and indices in slot 1. One call more would write past
// the array.
PHYSICS_SHAPE_METADATA(BoxCollisionShapeProperties, 1,
                       MakeProperty<GVector3>(*p++, "size", PHYSICS_MEMBER(C, size), false);)
PHYSICS_SHAPE_METADATA(SphereCollisionShapeProperties, 1,
                       MakeProperty<GReal>(*p++, "radius", PHYSICS_MEMBER(C, radius), false);)
PHYSICS_SHAPE_METADATA(ConvexHullCollisionShapeProperties, 1,
                       MakeArrayProperty<GVector3>(*p++, "vertices", PHYSICS_MEMBER(C, vertices), false);)
PHYSICS_SHAPE_METADATA(MeshCollisionShapeProperties, 2,
                       MakeArrayProperty<GVector3>(*p++, "vertices", PHYSICS_MEMBER(C, vertices), false);
                       MakeArrayProperty<GInt, KIV::uint32>(*p++, "indices", PHYSICS_MEMBER(C, indices), false);)
PHYSICS_SHAPE_METADATA(ScaledMeshCollisionShapeProperties, 1,
                       MakeProperty<GVector3>(*p++, "m_scaling", PHYSICS_MEMBER(C, m_scaling), false);)
PHYSICS_SHAPE_METADATA(CapsuleCollisionShapeProperties, 2,
                       MakeProperty<GReal>(*p++, "radius", PHYSICS_MEMBER(C, radius), false);
                       MakeProperty<GReal>(*p++, "height", PHYSICS_MEMBER(C, height), false);)
PHYSICS_SHAPE_METADATA(CylinderCollisionShapeProperties, 2,
                       MakeProperty<GReal>(*p++, "radius", PHYSICS_MEMBER(C, radius), false);
                       MakeProperty<GReal>(*p++, "height", PHYSICS_MEMBER(C, height), false);)
PHYSICS_SHAPE_METADATA(ConeCollisionShapeProperties, 2,
                       MakeProperty<GReal>(*p++, "radius", PHYSICS_MEMBER(C, radius), false);
                       MakeProperty<GReal>(*p++, "height", PHYSICS_MEMBER(C, height), false);)
PHYSICS_SHAPE_METADATA(CompoundCollisionShapeProperties, 1,
                       MakeOwnedArrayProperty<CollisionShapeProperties*>(*p++, "childCollisionShapeProperties",
                                                                         PHYSICS_MEMBER(C, childCollisionShapeProperties));)
#undef PHYSICS_SHAPE_METADATA

#pragma GCC diagnostic pop

}  // namespace Physics
