#include "gamelib/play/PlayElement.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"

const CObjectId& PlayElement::Settings::StaticClassID() {
  static const CObjectId s_id("PlayElementSettings");
  return s_id;
}

// The record is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PlayElement::Settings::GetMetadata() {
  using S = PlayElement::Settings;
  static KIV::Metadata::ActionContainer<S> s_actions;
  static KIV::Metadata::InstancerImpl<S> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(S), nullptr, 0, "PlayElementSettings", nullptr,
                                      StaticClassID().ToUInt64(), "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeGetterProperty<GUInt64, S>(s_p[0], "ClassID", &S::GetClassID, false);
    MakeProperty<CObjectId>(s_p[1], "Id", offsetof(S, Id), sizeof(CObjectId), false);
    MakeProperty<GBool>(s_p[2], "Enabled", offsetof(S, Enabled), sizeof(GBool), false);
    s_class.SetProperties(s_p, 3);
  }
  return &s_class;
}

#pragma GCC diagnostic pop
