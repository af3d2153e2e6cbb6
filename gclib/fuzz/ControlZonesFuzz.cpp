// Fuzz target: any bytes as a vehicle's control-zone file, served from the RAM drive as its binary
// image or (bit 3 of the first byte) its XML text; the record is read, bound to a component whose
// model box comes from the input, placed, and every slot's geometry asked for.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/vehiclebehaviours/ControlZones.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/RenderObjects.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    if (ControlZonesSettings* settings = ControlZonesSettings::Load("Fuzz.xml")) {
      GCLib::GraphicComponentInterface* component = GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0);
      KIV::CObject3d* body = KIV::NewObject<KIV::CObject3d>("Body");
      float corners[6] = {-1.0f, 0.0f, -2.0f, 1.0f, 1.0f, 2.0f};
      if (size >= 24) std::memcpy(corners, data + size - 24, sizeof(corners));
      body->SetLocalBoundingBox(corners, corners + 3);
      component->AddObject3d(body, "Body");
      settings->Bind(component);
      settings->PlaceZones();
      for (int slot = -1; slot <= ControlZonesSettings::kSlotCount; ++slot) {
        float geometry[4];
        settings->GetZoneGeometry(slot, geometry);
      }
      ControlZonesSettings::Destroy(settings);
      delete component;
      body->Release();
      GCLib::BufferControllersManager::GetInstance()->Synchronise();
      GCLib::BufferControllersManager::GetInstance()->Synchronise();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
