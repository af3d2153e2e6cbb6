#pragma once
// Physics::ConstrainingBox keeps a point inside a box of local coordinates, bouncing its outward
// velocity back by a restitution per axis; Physics::ConstrainingReferenceBox applies it to one body
// (constrained) in the frame of another (reference). Plain records: the owner sets every field
// before use (an instance made from data is left as allocated).
#include "genericlib/math/GVector.h"

class CIReference;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

struct ConstrainingBox {
  KIV::GVector3 m_rangesMin;
  KIV::GVector3 m_rangesMax;
  KIV::GVector3 m_coefficientsOfRestitution;

  // Clamps p into the box axis by axis; an outward velocity component at a limit is turned back
  // times the restitution. True when p lies on a limit afterwards.
  bool Clamp(KIV::GVector3& p, KIV::GVector3& v) const;

  static KIV::Metadata::Class* GetMetadata();
};

struct ConstrainingReferenceBox : ConstrainingBox {
  CIReference* reference;    // not owned
  CIReference* constrained;  // not owned
  KIV::GVector3 m_localDistance;
  KIV::GVector3 m_impactLocalDeltaSpeed;

  // Moves constrained back into the box around reference and corrects its velocity; true when a
  // limit was touched. False and nothing changed without both references.
  bool Apply();

  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace Physics
