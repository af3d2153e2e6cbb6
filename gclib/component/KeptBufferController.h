#pragma once
// GCLib::KeptBufferController: an object's buffer controller kept across frames by code that stores
// through it every frame. The controller is counted, so one its object replaced or removed is never
// written through after it was freed; such a controller has lost its owner, and the object's current
// one (made when it has none) is taken and kept instead.
#include "kiv/render/Controller.h"

namespace KIV {
class CObject3d;
}

namespace GCLib {

class BufferController;

class KeptBufferController {
 public:
  KeptBufferController() = default;
  KeptBufferController(const KeptBufferController& other) { Keep(other.m_controller); }
  KeptBufferController& operator=(const KeptBufferController& other) {
    Keep(other.m_controller);
    return *this;
  }
  ~KeptBufferController() { Keep(nullptr); }

  // The object's controller (null for no object). Inline: asked for every object every frame.
  BufferController* For(KIV::CObject3d* object) const {
    if (m_held != nullptr && object != nullptr && m_held->GetOwner() == object) return m_controller;
    return Renew(object);
  }
  // Asks for the kept controller's line ahead of a store through it (nothing without one). Only a hint.
  void Prefetch() const { __builtin_prefetch(m_held); }

 private:
  void Keep(BufferController* controller) const;
  BufferController* Renew(KIV::CObject3d* object) const;
  // The same controller twice. This header only declares BufferController (item headers include it,
  // and the buffers' header is large), so it cannot turn one pointer into the other: the engine's
  // class, from Controller.h, gives the inline check its owner, and the buffers' class is what
  // callers are answered.
  mutable KIV::Controller* m_held = nullptr;  // counted
  mutable BufferController* m_controller = nullptr;
};

// Counts an object (null is none) that a holder keeps longer than the object's owner may, so that a
// new object cannot take its address and be taken for it; KIV::SafeRelease drops it.
void HoldObject(KIV::CObject3d* object);
// For a holder that counts its object: takes another object (null for none) counted in place of the
// one held, which is let go; false when it is the one held.
bool HoldInstead(KIV::CObject3d*& held, KIV::CObject3d* taken);

// An object kept across frames with its kept controller. The object is not counted: a holder that may
// keep it longer than the object's owner does counts it itself (HoldObject).
struct ControlledObject {
  // Takes the object and makes its controller now, at set-up, rather than at the first store.
  void Set(KIV::CObject3d* taken) {
    object = taken;
    kept.For(taken);
  }
  // The object's controller (null for no object).
  BufferController* Controller() const { return kept.For(object); }
  // As the free HoldInstead, with the taken object's controller made before the old one is let go.
  bool HoldInstead(KIV::CObject3d* taken);

  KIV::CObject3d* object = nullptr;
  KeptBufferController kept;
};

}  // namespace GCLib
