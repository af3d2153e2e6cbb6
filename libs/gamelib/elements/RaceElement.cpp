#include "gamelib/elements/RaceElement.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"

const CObjectId& RaceElement::Settings::StaticClassID() {
  static const CObjectId s_id("RaceElementSettings");
  return s_id;
}

// The record is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceElement::Settings::GetMetadata() {
  using S = RaceElement::Settings;
  static KIV::Metadata::ActionContainer<S> s_actions;
  static KIV::Metadata::Class s_class(sizeof(S), nullptr, 0, "RaceElementSettings", nullptr,
                                      StaticClassID().ToUInt64(), "ClassID", nullptr, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeGetterProperty<GUInt64, S>(s_p[0], "ClassID", &S::GetClassID, false);
    MakeProperty<CObjectId>(s_p[1], "Id", offsetof(S, Id), sizeof(CObjectId), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop
