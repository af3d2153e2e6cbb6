/*
 * Swaps the camera-switch event a handle holds and attaches the switch record's description to it.
 */
#include "cameralib/EventHandle.h"

#include "cameralib/CameraMng.h"

namespace cameralib {

void EventHandle::SetEventName(const char* name) {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) {
    // Without a registry nothing can be released, so the pointer is just dropped.
    m_pEvent = nullptr;
    return;
  }
  registry->AssignNode(m_pEvent, name);
  if (m_pEvent != nullptr) m_pEvent->SetParams(CZL_CameraMng::CameraSwitchParams::GetMetadata());
}

}  // namespace cameralib
