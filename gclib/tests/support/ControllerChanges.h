#pragma once
// The two ways an object loses the buffer controller a holder kept from it (a reload of its
// controllers): replaced by a new one, or removed.
#include "gclib/component/BufferController.h"
#include "kiv/render/RenderObjects.h"

namespace gclibtest {

struct ControllerChange {
  const char* name;
  void (*change)(KIV::CObject3d* object);
};

inline const ControllerChange kControllerChanges[] = {
    {"replaced", [](KIV::CObject3d* object) { GCLib::CreateBufferController(object); }},
    {"removed", [](KIV::CObject3d* object) { object->RemoveController(GCLib::BufferController::kClassId); }},
};

}  // namespace gclibtest
