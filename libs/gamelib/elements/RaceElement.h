#pragma once
// RaceElement: the race-wide rule objects. Only the per-race settings record lives here so far: the
// race settings' "RaceElement" list holds records of its family, matched to their elements by "Id".
#include "genericlib/CObjectId.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class RaceElement {
 public:
  // Base of every element settings record. The family is told apart by "ClassID": a derived record
  // registers a class whose parent is this one and whose type key is its own class identifier.
  class Settings {
   public:
    Settings() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Settings() = default;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
    // Copied into the element at its Init; no property of the base sets it.
    bool m_bEnabled = true;
  };
};
