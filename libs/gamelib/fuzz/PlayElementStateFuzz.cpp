// Fuzz target of the respawn and hole-shot elements' state readers: the input is read as the state of
// both elements of one rider, three times over, and the rider then takes a few steps with every rule
// switched on. Nothing may crash, read out of bounds or leak.
#include <cstdint>

#include "gamelib/playelements/HoleShot.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "net/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Respawn::Params respawn = [] {
    Respawn::Params p;
    p.EnableManualRespawn = p.EnableAutoRespawn = p.EnableFallRespawn = p.EnableUpsideDownRespawn = true;
    p.EnableAfterRespawnCheck = p.EnableRespawnBorders = true;
    p.PressingTime = 0.5f;
    p.SpeedMax = 2.0f;
    return p;
  }();
  static HoleShot::Params holeShot;
  const uint32_t bytes = static_cast<uint32_t>(size > 4096 ? 4096 : size);

  racetest::TestRace race;
  playtest::PlayVehicle<> vehicle(0, CZL_PhysicsComponent::kFlagHuman);
  vehicle.play->AddPlayElement(respawn.CreateElement(), nullptr, &respawn);
  vehicle.play->AddPlayElement(holeShot.CreateElement(), nullptr, &holeShot);
  vehicle.play->OnPlayElementsCreated();
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, bytes);
  for (int pass = 0; pass < 3; ++pass) {
    for (PlayElement* element : vehicle.play->GetPlayElements()) element->ReadState(stream);
  }
  CZL_BaseVehicle* list[] = {vehicle.vehicle.get()};
  vehicle.physics->m_sInput.bRespawn = bytes > 0 ? data[0] & 1 : 0;
  for (int step = 0; step < 4; ++step) {
    vehicle.play->RaceTime += 0.25f;
    vehicle.play->UpdatePlayElements(0.25f, list, 1);
  }
  return 0;
}
