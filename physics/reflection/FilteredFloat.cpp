/*
 * Builds the reflection descriptions of the two filters, which give tools a name and a member for
 * a setting. Both builders work alike: the first call fills a static property array and hands it
 * to a static class object, and later calls return the same object. They share no state, so either
 * can be built without the other. No filtering happens here.
 */
#include "physics/reflection/FilteredFloat.h"

#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

KIV::Metadata::Class* FilteredFloat::GetMetadata() {
  // constinit makes the guard ready before any start-up code runs. The first call may come from
  // another source file's globals, whose order against this file is not fixed.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<FilteredFloat> s_actions;
  static KIV::Metadata::Class s_class(sizeof(FilteredFloat), nullptr, 0, "Physics::FilteredFloat", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "RaiseStepFactor", PHYSICS_MEMBER(FilteredFloat, RaiseStepFactor), false);
    MakeProperty<GReal>(s_properties[1], "LowerStepFactor", PHYSICS_MEMBER(FilteredFloat, LowerStepFactor), false);
    // The count must match the filled slots. m_state adds to the sizeof above but takes no slot.
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* FilteredFloat2::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<FilteredFloat2> s_actions;
  static KIV::Metadata::Class s_class(sizeof(FilteredFloat2), nullptr, 0, "Physics::FilteredFloat2", nullptr, 0,
                                      nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[9];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "RaisePeriod", PHYSICS_MEMBER(FilteredFloat2, RaisePeriod), false);
    MakeProperty<GReal>(s_properties[1], "LowerPeriod", PHYSICS_MEMBER(FilteredFloat2, LowerPeriod), false);
    MakeProperty<GReal>(s_properties[2], "FrictionFactor", PHYSICS_MEMBER(FilteredFloat2, FrictionFactor), false);
    MakeProperty<GReal>(s_properties[3], "CorrectionFactor", PHYSICS_MEMBER(FilteredFloat2, CorrectionFactor), false);
    MakeProperty<GReal>(s_properties[4], "Value", PHYSICS_MEMBER(FilteredFloat2, Value), false);
    MakeProperty<GReal>(s_properties[5], "Velocity", PHYSICS_MEMBER(FilteredFloat2, Velocity), false);
    MakeProperty<GReal>(s_properties[6], "Acceleration", PHYSICS_MEMBER(FilteredFloat2, Acceleration), false);
    MakeProperty<GReal>(s_properties[7], "PrevValue", PHYSICS_MEMBER(FilteredFloat2, PrevValue), false);
    MakeProperty<GReal>(s_properties[8], "PrevVelocity", PHYSICS_MEMBER(FilteredFloat2, PrevVelocity), false);
    // Indices run from 0 to 8. A tenth property needs the array size, index 9 and this count
    // changed together.
    s_class.SetProperties(s_properties, 9);
  }
  return &s_class;
}

}  // namespace Physics
