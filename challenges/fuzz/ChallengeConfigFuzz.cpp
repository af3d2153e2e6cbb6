// libFuzzer target of the challenge configuration: any bytes, served from the RAM drive as a
// document's binary image or (bit 3 of the first byte) as its XML text, are read both as the race
// configurations and as a rider's vehicle configuration; every configuration's play elements are made
// for a vehicle with the rider's settings, reset, started, updated and ended, and everything is freed.
#include <cstdint>

#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    XmlMetadataReader reader;
    auto* rider = static_cast<CVehicleCfg*>(reader.ReadFile("Fuzz.xml", nullptr, CVehicleCfg::GetMetadata()));
    RaceConfigManager* manager = RaceConfigManager::GetInstance();
    if (manager != nullptr && manager->Load("Fuzz.xml")) {
      for (RaceConfig& config : manager->GetSet()->Configs) {
        playtest::PlayVehicle<> vehicle(0);
        CZL_PlayComponent& play = *vehicle.play;
        for (const PlayElement::Params* params : config.PlayElement) {
          if (params == nullptr) continue;
          const PlayElement::Settings* settings = rider != nullptr ? rider->FindPlayElement(params->Id) : nullptr;
          play.AddPlayElement(params->CreateElement(), settings, params);
        }
        for (PlayElement* element : play.GetPlayElements()) element->Reset();
        EventRegistry::GetInstance()->RaiseEvent("Race/LifeTime/Start", nullptr, nullptr);
        vehicle.physics->m_fSpeed = 25.0f;
        for (int i = 0; i < 3; ++i) play.UpdatePlayElements(0.1f, nullptr, 0);
        EventRegistry::GetInstance()->RaiseEvent("Race/LifeTime/End", nullptr, nullptr);
        play.DeletePlayElements();
      }
      RaceConfSet::Destroy(manager->GetSet());
    }
    RaceConfigManager::DestroyInstance();
    MemDelete(rider);
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
