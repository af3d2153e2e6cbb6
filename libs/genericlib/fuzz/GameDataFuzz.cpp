// Fuzz target: the game-data loaders above the XML layer, each given any bytes as its document's
// binary image: the FSM descriptor list and a machine file, the automation descriptor list, the two
// input configuration files and the dictionaries list.
//
// The first byte picks the loader; the rest is served from the RAM drive as the image of "Fuzz.xml"
// and of "a.xml" (so that a list naming "a.xml" reads it too). What the loader kept is then looked up
// as the game looks it up, and the loader's singleton is destroyed so the next input starts afresh.
#include <cstdint>

#include "FuzzSupport.h"
#include "app/input/InputConfigurationManager.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/factory/FSMFactory.h"
#include "genericlib/descriptors/DescriptorFactory.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void GameDataFuzzFSM(bool list) {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr) return;
  if (list) {
    factory->LoadDescriptorList("Fuzz.xml");
  } else if (factory->LoadDescriptorFile("Fuzz.xml")) {
    factory->LinkDescriptors();
  }
  for (const char* name : {"a", "Flow", "MainMenu", ""}) {
    factory->FindFSM(name);
    factory->FSMHasState(CObjectId(name), "a");
    factory->StateHasTransition(CObjectId(name), "a", "b");
  }
  factory->GetFSMCount();
  KIV::TSingleton<CFSMFactory>::DestroyInstance();
  // A new machine factory registers its descriptor factories anew and the manager keeps every one it
  // displaced alive: made once in the game, made per input here, so the manager goes too.
  KIV::TSingleton<DescriptorFactoryManager>::DestroyInstance();
}

void GameDataFuzzAutomation() {
  AutomationFactory* factory = AutomationFactory::GetInstance();
  if (factory == nullptr) return;
  factory->LoadDescriptorList("Fuzz.xml");
  factory->FindAutomation(CObjectId("a"));
  factory->GetAutomationCount();
  KIV::TSingleton<AutomationFactory>::DestroyInstance();
  KIV::TSingleton<DescriptorFactoryManager>::DestroyInstance();
}

void GameDataFuzzInput(bool game) {
  InputConfigurationManager* manager = InputConfigurationManager::GetInstance();
  if (manager == nullptr) return;
  if (game) {
    manager->LoadGameConfigurations("Fuzz.xml");
    InputConfigurationManager::ConfigurationList list;
    for (int mode = 0; mode < 2; ++mode) {
      manager->ListConfigurations(list, mode, true, false);
      manager->ListWheelConfigurations(list, mode);
      manager->ListMoveConfigurations(list, mode);
      manager->FindGameConfiguration(u"Keyboard", mode);
    }
  } else {
    manager->LoadPlatformConfigurations("Fuzz.xml");
    manager->FindPlatformConfiguration(u"DefaultPad");
  }
  KIV::TSingleton<InputConfigurationManager>::DestroyInstance();
}

void GameDataFuzzDictionaries() {
  CZL_ZTextDictionaryList list;
  list.LoadDictionaryList("Fuzz.xml");
  list.GetString(CObjectId("a"), 0);
  list.UnloadAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  // The game reads every document from its binary image.
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  if (!fuzzsupport::ServeFromRam("Fuzz.bml", data + 1, size - 1) ||
      !fuzzsupport::ServeFromRam("a.bml", data + 1, size - 1)) {
    fuzzsupport::ResetFileLayer();
    return 0;
  }
  switch (data[0] % 6) {
    case 0: GameDataFuzzFSM(true); break;
    case 1: GameDataFuzzFSM(false); break;
    case 2: GameDataFuzzAutomation(); break;
    case 3: GameDataFuzzInput(true); break;
    case 4: GameDataFuzzInput(false); break;
    default: GameDataFuzzDictionaries(); break;
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
