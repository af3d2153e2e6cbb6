#include "gamelib/play/PlayElement.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

const CObjectId& PlayElement::Settings::StaticClassID() {
  static const CObjectId s_id("PlayElementSettings");
  return s_id;
}

// The record is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PlayElement::Settings::GetMetadata() {
  using S = PlayElement::Settings;
  return DescribeClass<S, 3>({"PlayElementSettings", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, S>("ClassID", &S::GetClassID);
                               p.Add<CObjectId>("Id", offsetof(S, Id), sizeof(CObjectId));
                               p.Add<GBool>("Enabled", offsetof(S, Enabled), sizeof(GBool));
                             });
}

#pragma GCC diagnostic pop
