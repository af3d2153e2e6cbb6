#include "gamelib/elements/RaceElement.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

const CObjectId& RaceElement::Settings::StaticClassID() {
  static const CObjectId s_id("RaceElementSettings");
  return s_id;
}

// The record is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceElement::Settings::GetMetadata() {
  using S = RaceElement::Settings;
  return DescribeClass<S, 2, kNotCreatable>({"RaceElementSettings", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, S>("ClassID", &S::GetClassID);
                                              p.Add<CObjectId>("Id", offsetof(S, Id), sizeof(CObjectId));
                                            });
}

#pragma GCC diagnostic pop
