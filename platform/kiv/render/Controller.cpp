#include "kiv/render/Controller.h"

#include "kiv/render/Buffers.h"

namespace KIV {

namespace {
Controller* CreateShadowController() { return NewObject<ShadowInstanceBufferController>(); }
const bool g_shadowRegistered = [] {
  TRegistry<Controller, unsigned int>::Instance().Register(ShadowInstanceBufferController::kClassId,
                                                            &CreateShadowController);
  return true;
}();
}  // namespace

Controller* ControllerManager::Create(uint32 classId) {
  return TRegistry<Controller, unsigned int>::Instance().Create(classId);
}

ShadowInstanceBufferController::~ShadowInstanceBufferController() {
  SafeRelease(m_buffers[0]);
  SafeRelease(m_buffers[1]);
}

void ShadowInstanceBufferController::SetBuffer(int slot, IVertexBuffer* buffer) {
  if (slot != 0 && slot != 1) return;
  if (buffer != nullptr) buffer->AddRef();
  SafeRelease(m_buffers[slot]);
  m_buffers[slot] = buffer;
}

}  // namespace KIV
