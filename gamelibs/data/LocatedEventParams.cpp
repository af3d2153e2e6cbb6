/*
 * Builds the reflection data of three event parameter structs, so that generic code can reach
 * their members by name. Each GetMetadata keeps its class object and property table in function
 * statics, fills the table once under a build guard and returns the same pointer on later calls.
 * The array at the end calls all three during static initialisation.
 */
#include "gamelibs/data/LocatedEventParams.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Instancer.h"

using KIV::Metadata::Class;
using KIV::Metadata::Property;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, offset and size, so one use fills two parameters of MakeProperty. The
// warning is off because TunableLocatedEventParams has data in both base and derived struct and so
// isn't standard-layout.
#define EVENT_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

Class* LocatedEventParams::GetMetadata() {
  // Being constinit, the flag is ready before any dynamic initialisation, which matters because
  // other start-up objects may lead here.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static Class s_class(sizeof(LocatedEventParams), nullptr, 0, "LocatedEventParams", nullptr, 0, nullptr, nullptr, nullptr);
  static Property s_properties[3];
  if (build.First()) {
    MakeProperty<CObjectId>(s_properties[0], "Type", EVENT_MEMBER(LocatedEventParams, Type), false);
    MakeProperty<GUInt64>(s_properties[1], "Identifier", EVENT_MEMBER(LocatedEventParams, Identifier), false);
    MakeProperty<GMatrix>(s_properties[2], "Transform", EVENT_MEMBER(LocatedEventParams, Transform), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

Class* LocatedEventRemoveParams::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<LocatedEventRemoveParams> s_instancer;
  static Class s_class(sizeof(LocatedEventRemoveParams), nullptr, 0, "LocatedEventRemoveParams", nullptr, 0, nullptr,
                       &s_instancer, nullptr);
  static Property s_properties[2];
  if (build.First()) {
    MakeProperty<CObjectId>(s_properties[0], "Type", EVENT_MEMBER(LocatedEventRemoveParams, Type), false);
    MakeProperty<GUInt64>(s_properties[1], "Identifier", EVENT_MEMBER(LocatedEventRemoveParams, Identifier), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

Class* TunableLocatedEventParams::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<TunableLocatedEventParams> s_instancer;
  // The parent's GetMetadata runs while this static is initialised, so the base class is built
  // first whichever class is asked for first.
  static Class s_class(sizeof(TunableLocatedEventParams), nullptr, 0, "TunableLocatedEventParams",
                       LocatedEventParams::GetMetadata(), KIV::Hash64("RewardRaceElementConfig"), nullptr, &s_instancer,
                       nullptr);
  static Property s_properties[1];
  if (build.First()) {
    // Just the added member is listed; Type, Identifier and Transform belong to the parent class's
    // table.
    MakeProperty<GReal>(s_properties[0], "Intensity", EVENT_MEMBER(TunableLocatedEventParams, Intensity), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

#undef EVENT_MEMBER
#pragma GCC diagnostic pop

// Start-up objects: the event parameter classes exist before any event is raised.
extern const KIV::Metadata::Class* const g_forcedLocatedEventClasses[];
// The extern declaration gives this array external linkage; a namespace-scope const would
// otherwise be local to its source file.
const KIV::Metadata::Class* const g_forcedLocatedEventClasses[] = {
    LocatedEventParams::GetMetadata(), LocatedEventRemoveParams::GetMetadata(), TunableLocatedEventParams::GetMetadata()};
