#pragma once
// PlayElement: the per-vehicle rule objects of a race. Only the per-vehicle settings record lives here
// so far: a vehicle configuration's "PlayElement" list holds records of its family, matched to the
// element parameters by "Id".
#include "genericlib/CObjectId.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class PlayElement {
 public:
  // Base of every per-vehicle settings record, told apart by "ClassID" like the race elements'.
  class Settings {
   public:
    Settings() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Settings() = default;

    const CObjectId& GetId() const { return Id; }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
    bool Enabled = true;  // the element's initial Enabled
  };
};
