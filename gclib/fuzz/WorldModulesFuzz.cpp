// Fuzz target: any bytes as a graphic manager document, served from the RAM drive as its binary image
// or (bit 3 of the first byte) its XML text. Its root is read as every module record by property
// name; then the manager builds whatever modules the document lists (the world-view, screen, bender,
// level-of-detail, ghost, particle, rut, wiper and detachable-part modules registered), gets a race world with two cameras, a bike
// and a few frames.
#include <cstdint>
#include <memory>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/component/BufferController.h"
#include "gclib/modules/AttachablePartModule.h"
#include "gclib/modules/BenderVolumeModule.h"
#include "gclib/modules/HeightMapDeformationModule.h"
#include "gclib/modules/WiperGraphicModule.h"
#include "gclib/modules/CameraObserverModule.h"
#include "gclib/modules/LodSelectionModule.h"
#include "gclib/modules/ModuleConfig.h"
#include "gclib/modules/ParticleModule.h"
#include "gclib/modules/PhantomModule.h"
#include "gclib/modules/RealtimeScreenModule.h"
#include "gclib/modules/SwitchTextureModule.h"
#include "gclib/modules/WaterInteractionModule.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/Camera.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
// One race world for every input: making a world is far slower than the modules' frames.
CGameWorld* g_world = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  g_world = static_cast<CGameWorld*>(CGameWorld::Create());
  for (int i = 0; i < 2; ++i) {
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    g_world->AddCamera(camera);
    camera->Release();
  }
  GraphicModule::CameraObserverModule::Register();
  GraphicModule::WaterInteractionModule::Register();
  GraphicModule::BenderVolumeModule::Register();
  GraphicModule::RealtimeScreenModule::Register();
  GraphicModule::PhantomModule::Register();
  GraphicModule::RegisterLodSelectionModule();
  GraphicModule::RegisterParticleModule();
  GraphicModule::HeightMapDeformationModule::Register();
  GraphicModule::WiperGraphicModule::Register();
  GraphicModule::AttachablePartModule::Register();
  return 0;
}

namespace {

// Every module record through the shared reader.
void ReadEveryRecord(CZL_XmlElement* root) {
  (void)GraphicModule::ReadModuleConfig<GraphicModule::LodSelectionModule::Config>(root);
  (void)GraphicModule::ReadModuleConfig<GraphicModule::LodSelectionModule::SlotConfig>(root);
  (void)GraphicModule::ReadModuleConfig<GraphicModule::BenderVolumeModule::Config>(root);
  (void)GraphicModule::ReadModuleConfig<GraphicModule::RealtimeScreenModule::Configuration>(root);
  (void)GraphicModule::ReadModuleConfig<GraphicModule::PhantomModule::Config>(root);
  (void)GraphicModule::ReadModuleConfig<GraphicModule::SwitchTextureModuleParamParser::ResourceTypes>(root);
  (void)GraphicModule::ReadModuleConfig<GraphicModule::WiperGraphicModule::Configuration>(root);
  GraphicModule::AttachablePartModule parts;
  parts.LoadConfig(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    CZL_XmlDoc* document = xml->OpenDocument("Fuzz.xml", true);
    if (document != nullptr) {
      if (xml->ReadOrWrite(document, false) && document->GetRoot() != nullptr) ReadEveryRecord(document->GetRoot());
      xml->Close(document);
      CGameWorld* world = g_world;
      auto* config = MemNew<CVehicleCfg>();
      config->Flags = CVehicleCfg::kFlagHuman;
      CZL_BaseVehicle* bike = MemNew<CZL_BaseVehicle>();
      bike->InitComponentSlots();
      auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false);
      physics->m_wheels = Physics::Wheel::ConstructArray(2);
      physics->m_numWheels = 2;
      physics->m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
      bike->SetPhysicsComponent(physics);
      bike->SetConfig(config);
      {
        CZL_GraphicsManager manager(2);
        manager.LoadModules("Fuzz.xml");
        manager.SetWorld(world);
        manager.AddVehicle(bike);
        for (int frame = 0; frame < 4; ++frame) manager.Update();
        manager.RemoveVehicle(bike);
        manager.DetachAll();
        manager.SetWorld(nullptr);
      }
      MemDelete(bike);
      MemDelete(config);
      GCLib::BufferControllersManager::GetInstance()->Synchronise();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
