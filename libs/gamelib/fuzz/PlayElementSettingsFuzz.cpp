// Fuzz target of the stamina and eliminator settings: any bytes, served as a settings document's
// binary image or (bit 1 of the first byte) its XML text; bit 0 chooses the record. The record is
// given to a stamina element (with skills after it) or to the eliminator of four riders, which then
// run through a race of 30 steps. Nothing may crash, read out of bounds or leak.
#include <cstdint>

#include "gamelib/playelements/Eliminator.h"
#include "gamelib/playelements/Stamina.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void RunStamina(const PlayElement::Settings* settings) {
  static Stamina::Params stamina;
  static Skills::Params skills;
  racetest::TestRace race;
  playtest::PlayVehicle<> vehicle(0, CZL_PhysicsComponent::kFlagHuman);
  vehicle.play->AddPlayElement(stamina.CreateElement(), settings, &stamina);
  vehicle.play->AddPlayElement(skills.CreateElement(), nullptr, &skills);
  vehicle.play->OnPlayElementsCreated();
  for (PlayElement* element : vehicle.play->GetPlayElements()) element->Reset();
  CZL_BaseVehicle* list[] = {vehicle.vehicle.get()};
  for (int step = 0; step < 30; ++step) vehicle.play->UpdatePlayElements(0.5f, list, 1);
}

void RunEliminator(const PlayElement::Settings* settings) {
  static Eliminator::Params eliminator;
  racetest::TestRace race;
  playtest::PlayVehicle<> riders[4] = {playtest::PlayVehicle<>(0, CZL_PhysicsComponent::kFlagHuman),
                                       playtest::PlayVehicle<>(1, CZL_PhysicsComponent::kFlagAI),
                                       playtest::PlayVehicle<>(2, CZL_PhysicsComponent::kFlagAI),
                                       playtest::PlayVehicle<>(3, CZL_PhysicsComponent::kFlagAI)};
  CZL_BaseVehicle* list[4] = {};
  for (int i = 0; i < 4; ++i) {
    riders[i].results.iPos = i;
    riders[i].play->AddPlayElement(eliminator.CreateElement(), settings, &eliminator);
    list[i] = riders[i].vehicle.get();
  }
  for (int step = 0; step < 30; ++step) {
    race.RaceTime = float(step) * 10.0f;
    for (auto& rider : riders) rider.play->UpdatePlayElements(0.5f, list, 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const bool text = (data[0] & 2) != 0;
  const bool stamina = (data[0] & 1) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  if (fuzzsupport::ServeFromRam(text ? "Fuzz.xml" : "Fuzz.bml", data + 1, size - 1)) {
    XmlMetadataReader reader;
    const KIV::Metadata::Class* cls = stamina ? StaminaSettings::GetMetadata() : EliminatorSettings::GetMetadata();
    if (void* record = reader.ReadFile("Fuzz.xml", nullptr, cls)) {
      if (stamina) {
        RunStamina(static_cast<StaminaSettings*>(record));
      } else {
        RunEliminator(static_cast<EliminatorSettings*>(record));
      }
      cls->GetInstancer()->Destroy(record);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
