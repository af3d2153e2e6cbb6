/*
 * Builds, on request, the metadata class for each of three physics records: a terrain, one
 * material's contact properties, and the array of those properties. The three functions share one
 * pattern. Function-local statics hold the class and its property table, a build guard tells which
 * call has to fill the table, and each call returns the address of the same static class. A
 * property ties a name to a member's offset and size, so the tables must follow the structs in the
 * header.
 */
#include "physics/data/Terrain.h"

#include "genericlib/meta/IndexedIdentifiableObject.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

// The material record is reflected as its identifier and index, the prefix it shares with
// Utils::IndexedIdentifiableObject.
static_assert(offsetof(CollisionLib::Material, id) == offsetof(Utils::IndexedIdentifiableObject, Id) &&
                  offsetof(CollisionLib::Material, index) == offsetof(Utils::IndexedIdentifiableObject, Index),
              "a material record starts with an identifier and an index");

// The class gets no instancer, unlike the two below. cutFriction, bumpGenerator and
// bumpGeneratorNormalBlending have no property, so code that works through this metadata does not
// reach them.
KIV::Metadata::Class* Terrain::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // The guard stands ahead of the other statics so that it covers their construction as well as
  // the filling of the table.
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<Terrain> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Terrain), nullptr, 0, "Physics::Terrain", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[16];
  if (build.First()) {
    using C = Terrain;
    // The pointer moves on by one with each property made. Adding one therefore means raising both
    // the array size and the count given to SetProperties; otherwise the write runs past the array
    // or the last entry goes unseen.
    KIV::Metadata::Property* p = s_properties;
    // The member is a whole CollisionLib::Material, but its size is given as that of the
    // identifier and index alone, so PHYSICS_MEMBER, which supplies the member's own offset and
    // size, does not fit here.
    MakeProperty<Utils::IndexedIdentifiableObject>(*p++, "Material", offsetof(C, material),
                                                   sizeof(Utils::IndexedIdentifiableObject), false);
    MakeProperty<GReal>(*p++, "LeanThreshold", PHYSICS_MEMBER(C, leanThreshold), false);
    MakeProperty<GReal>(*p++, "Friction", PHYSICS_MEMBER(C, friction), false);
    MakeSpeedProperty(*p++, "FrictionMinSpeed", PHYSICS_MEMBER(C, frictionMinSpeed));
    MakeSpeedProperty(*p++, "FrictionMaxSpeed", PHYSICS_MEMBER(C, frictionMaxSpeed));
    MakeProperty<GReal>(*p++, "BumpGeneratorMultiplier", PHYSICS_MEMBER(C, bumpGeneratorMultiplier), false);
    MakeProperty<GReal>(*p++, "BumpGeneratorNormalBlendFactor", PHYSICS_MEMBER(C, bumpGeneratorNormalBlendFactor), false);
    MakeProperty<GReal>(*p++, "BumpGeneratorNormalOffset", PHYSICS_MEMBER(C, bumpGeneratorNormalOffset), false);
    MakeProperty<GReal>(*p++, "BumpGeneratorNormalMultiplier", PHYSICS_MEMBER(C, bumpGeneratorNormalMultiplier), false);
    MakeProperty<GReal>(*p++, "BumpIntensity", PHYSICS_MEMBER(C, bumpIntensity), false);
    MakeProperty<GReal>(*p++, "BumpLength", PHYSICS_MEMBER(C, bumpLength), false);
    MakeProperty<GReal>(*p++, "MaxDirtPercentage", PHYSICS_MEMBER(C, maxDirtPercentage), false);
    MakeProperty<GReal>(*p++, "TimeToMaxDirtMultiplier", PHYSICS_MEMBER(C, timeToMaxDirtMultiplier), false);
    MakeProperty<GChar[kDirtTypeLength]>(*p++, "DirtType", PHYSICS_MEMBER(C, dirtType), false);
    MakeProperty<GReal>(*p++, "ForceFeedbackFriction", PHYSICS_MEMBER(C, forceFeedbackFriction), false);
    MakeProperty<GReal>(*p++, "SpeedWithHighestRumble", PHYSICS_MEMBER(C, speedWithHighestRumble), false);
    s_class.SetProperties(s_properties, 16);
  }
  return &s_class;
}

// Has an instancer, so records of this type can be made through the metadata, as elements of the
// array below need when a file is read.
KIV::Metadata::Class* MaterialPhysicsProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<MaterialPhysicsProperties> s_instancer;
  static KIV::Metadata::ActionContainer<MaterialPhysicsProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(MaterialPhysicsProperties), nullptr, 0, "Physics::MaterialPhysicsProperties",
                                      nullptr, 0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    using C = MaterialPhysicsProperties;
    MakeProperty<CObjectId>(s_properties[0], "id", PHYSICS_MEMBER(C, id), false);
    MakeProperty<GReal>(s_properties[1], "friction", PHYSICS_MEMBER(C, friction), false);
    MakeProperty<GReal>(s_properties[2], "restitution", PHYSICS_MEMBER(C, restitution), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

// The root holds a single property, the growable array, whose element type is described by
// MaterialPhysicsProperties.
KIV::Metadata::Class* MaterialPhysicsArray::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<MaterialPhysicsArray> s_instancer;
  static KIV::Metadata::ActionContainer<MaterialPhysicsArray> s_actions;
  static KIV::Metadata::Class s_class(sizeof(MaterialPhysicsArray), nullptr, 0, "Physics::MaterialPhysicsArray",
                                      nullptr, 0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    MakeArrayProperty<MaterialPhysicsProperties>(s_properties[0], "materialProperties",
                                                 PHYSICS_MEMBER(MaterialPhysicsArray, materialProperties), false);
    s_class.SetProperties(s_properties, 1);
  }
  // The class is static, so callers may keep the pointer and must not delete it.
  return &s_class;
}

}  // namespace Physics
