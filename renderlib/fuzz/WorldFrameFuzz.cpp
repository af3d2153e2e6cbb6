// Fuzz target of a world built from its world XML: any bytes served as the document (bit 3 of the
// first byte: as text, otherwise as a binary image; bit 0: two viewports), loaded by a world, a
// scene made of every scene record, the world switched on and three frames run, on render targets
// of the built-in groups (so that the after-effect passes that need them are made). Nothing may
// crash, hang or read out of bounds.
#include <cstdint>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/WorldConfigXml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  // One worker per scheduler: each input builds a world.
  RenderLib::Base3dWorld::SetSchedulerProcessorCount(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace RenderLib;
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    static KIV::CRenderDevice* device = new KIV::CRenderDevice();
    static PrivateRenderTargetManager* targets = [] {
      static KIV::CEngine* engine = new KIV::CEngine();
      auto* made = new PrivateRenderTargetManager();
      RenderTargetParams params;
      params.width = 320;
      params.height = 180;
      made->Configure(params);
      made->CreateTargets(engine);
      return made;
    }();
    auto* world = KIV::NewObject<Base3dWorld>("Fuzz");
    world->Attach(nullptr, targets);
    if (world->LoadConfiguration("Fuzz.xml", "", "", (data[0] & 1) != 0 ? 2 : 1)) {
      const std::vector<KIV::CCamera*> cameras = world->GetCameras();
      const sWorldXmlConfigXML* config = world->GetWorldConfig();
      for (int i = 0; i < config->Scene.Count(); ++i) {
        world->CreateScene(config->Scene[i].Type, config->Scene[i].Type, &cameras);
      }
      world->CreateScene("Race", "RaceScene", nullptr);
      world->SetEnabledAll(3);
      for (int frame = 0; frame < 3; ++frame) {
        float time = 0.0f, frameTime = 1.0f / 60.0f;
        world->Update(time, frameTime);
        world->SyncRenderState();
        world->Render(device, nullptr, frameTime);
      }
      device->ClearCallLog();
      device->ClearDrawLog();
    }
    world->Attach(nullptr, nullptr);
    world->Release();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
