// Fuzz target: any bytes as the ghosts' module element ("Phantom"), served from the RAM drive as its
// binary image or (bit 3 of the first byte) its XML text. The module reads it, takes six ghosts whose
// depths and colours come from the input's first bytes and runs a few frames in front of a camera;
// one ghost's trail is drawn with the element's sizes until that ghost leaves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "challenges/Phantom.h"
#include "challenges/PhantomTrajectory.h"
#include "challenges/PhantomsRegister.h"
#include "gamelib/replay/GhostReplay.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/component/BufferController.h"
#include "gclib/modules/PhantomModule.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    CZL_XmlDoc* document = xml->OpenDocument("Fuzz.xml", true);
    if (document != nullptr) {
      KIV::CWorld* world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
      KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
      world->SetCurrentCamera(camera);
      camera->Release();
      PhantomsRegister ghosts;
      constexpr int kGhosts = 6;
      std::vector<std::unique_ptr<CVehicleCfg>> configs;
      std::vector<std::unique_ptr<Phantom>> phantoms;
      std::vector<std::unique_ptr<GCLib::BufferController>> graphics;
      // A short run along x for the trail.
      GhostReplay run;
      run.SetCapacity(61);
      run.SetFramesPerSecond(60);
      for (int i = 0; i < 61; ++i) run.GetBuffer()->Append()->Position = {0.1f * float(i), 0.0f, 0.0f};
      PhantomTrajectory trajectory(PhantomSplineConfiguration{});
      trajectory.Build(run, nullptr);
      KIV::CRenderDevice device;
      DeviceResourceSource source(&device);
      KIV::CThreadManager threads;
      {
        GraphicModule::PhantomModule module;
        if (xml->ReadOrWrite(document, false)) module.LoadConfig(document->GetRoot());
        module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(world)));
        module.CreateSplineDrawer(&source, &threads);
        module.SetRegister(&ghosts);
        for (int i = 0; i < kGhosts; ++i) {
          configs.push_back(std::make_unique<CVehicleCfg>());
          configs.back()->ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId(("G" + std::to_string(i)).c_str()));
          phantoms.push_back(std::make_unique<Phantom>(configs.back().get(), MemNew<Phantom::State>()));
          const uint8_t byte = static_cast<size_t>(i + 1) < size ? data[i + 1] : 0;
          phantoms.back()->GetState()->Position.z = static_cast<float>(byte) - 20.0f;
          phantoms.back()->PackedColor = 0x01010101u * byte;
          graphics.push_back(std::make_unique<GCLib::BufferController>());
          ghosts.Add(phantoms.back().get());
          module.SetGraphic(configs.back()->ParticipantHash.GetId(), graphics.back().get());
        }
        for (int frame = 0; frame < 8; ++frame) {
          if (frame == 1) phantoms[2]->SetTrajectory(&trajectory);
          if (frame == 3) ghosts.Remove(configs[0]->ParticipantHash.GetId());
          if (frame == 4) module.OnGhostHandedOver(configs[1]->ParticipantHash.GetId(), CObjectId("H"), CObjectId());
          if (frame == 6) ghosts.Remove(configs[2]->ParticipantHash.GetId());
          module.Update(0.0f, 0.4f);
          threads.RunSyncPoint();
        }
        module.SetWorld(nullptr);
      }
      threads.RunSyncPoint();
      world->Release();
      xml->Close(document);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
