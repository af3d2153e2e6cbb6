// Fuzz target of the race configurations file: any bytes, served from the RAM drive as a document's
// binary image or (bit 3 of the first byte) as its XML text, read as a configuration set; every
// configuration's machine is built on a small race, set up, restarted, stepped, moved through its
// states by name and released, and the set is freed.
#include <cstdint>

#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    RaceConfigManager* manager = RaceConfigManager::GetInstance();
    if (manager != nullptr && manager->Load("Fuzz.xml")) {
      racetest::TestRace race;
      for (RaceConfig& config : manager->GetSet()->Configs) {
        RaceFsm fsm;
        fsm.Init(&config.FSM, &race);
        fsm.Setup(&race);
        fsm.Restart();
        RaceElement::StepInfo step;
        step.pRace = &race;
        fsm.Update(&step);
        fsm.FrameUpdate(0.02f);
        for (int i = fsm.GetStateCount() - 1; i >= 0; --i) fsm.SetStateByName(fsm.GetState(i)->GetName());
        fsm.Update(&step);
        fsm.Release(&race);
      }
      RaceConfSet::Destroy(manager->GetSet());
    }
    RaceConfigManager::DestroyInstance();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
