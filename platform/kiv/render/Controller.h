#pragma once
// KIV::Controller: an engine object attached to a 3D object that other code finds again by its
// class identifier. KIV::ControllerManager creates controllers through
// KIV::TRegistry<KIV::Controller, unsigned int>; its creators must make the object with NewObject so
// that the last Release frees it.
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {

class IVertexBuffer;

class KIV_API Controller : public Object {
 public:
  explicit Controller(uint32 classId) : m_classId(classId) {}
  uint32 GetClassID() const { return m_classId; }

 private:
  uint32 m_classId;
};

class KIV_API ControllerManager {
 public:
  // A new controller of the class with one reference, or null for an unregistered class.
  static Controller* Create(uint32 classId);
};

// The shadow-map pass keeps its own copy of a model's instances: two buffers, one of them active.
class KIV_API ShadowInstanceBufferController : public Controller {
 public:
  static constexpr uint32 kClassId = 0xE3E6926Du;
  ShadowInstanceBufferController() : Controller(kClassId) {}
  ~ShadowInstanceBufferController() override;

  // Holds a reference to each buffer (null clears a slot).
  void SetBuffer(int slot, IVertexBuffer* buffer);
  IVertexBuffer* GetBuffer(int slot) const { return slot == 0 || slot == 1 ? m_buffers[slot] : nullptr; }
  IVertexBuffer* GetActiveBuffer() const { return m_buffers[m_active]; }
  int GetActive() const { return m_active; }
  void SwapActive() { m_active = 1 - m_active; }

 private:
  IVertexBuffer* m_buffers[2] = {nullptr, nullptr};
  int m_active = 0;
};

}  // namespace KIV
