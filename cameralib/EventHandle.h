#pragma once
// EventHandle: the event a camera manager raises when it switches cameras, held by name.
#include "genericlib/events/EventRegistry.h"

namespace cameralib {

// The handle of a manager's camera-switch event: the event it holds, bound to the camera-switch
// record as its parameter record.
class EventHandle {
 public:
  EventHandle() = default;
  EventHandle(const EventHandle&) = delete;
  EventHandle& operator=(const EventHandle&) = delete;
  ~EventHandle() { SetEventName(nullptr); }

  // Releases the event held; with a name, acquires the event of that name and declares the
  // camera-switch record its parameters. A null name holds nothing.
  void SetEventName(const char* name);
  EventRegistry::EventNode* GetEvent() const { return m_pEvent; }

 private:
  EventRegistry::EventNode* m_pEvent = nullptr;
};

}  // namespace cameralib
