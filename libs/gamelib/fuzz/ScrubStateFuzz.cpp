// Fuzz target of the scrub element's state reader: the input is read as the state of one bike's
// scrub element until it runs out (at most eight reads), then the bike takes steps with the button
// and the wheels taken from the input's first bytes. Nothing may crash, read out of bounds or leak.
#include <cstdint>

#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/playelements/Stamina.h"
#include "gamelib/raceelements/ScrubVehicleElement.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/wheels/Wheel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t bytes = static_cast<uint32_t>(size > 4096 ? 4096 : size);
  Physics::Rider::Properties riderRecord;
  riderRecord.id = CObjectId("Rider");
  Physics::BikeInputHandler::Properties handlerRecord;
  handlerRecord.id = CObjectId("InputHandler");
  ScrubVehicleElement::Properties scrubRecord;
  scrubRecord.id = CObjectId("Scrub");
  scrubRecord.PitchLimitThreshold = 0.5f;
  scrubRecord.TurboEffectName = CObjectId("Turbo");
  Skills::Params skillsParams;

  playtest::PlayVehicle<CZL_MotoXPlayComponent> bike(0, CZL_PhysicsComponent::kFlagHuman);
  Physics::Vehicle& v = *bike.physics;
  v.m_wheels = Physics::Wheel::ConstructArray(2);
  v.m_numWheels = 2;
  bike.physics->SetOwner(bike.vehicle.get());
  bike.play->GetModifiers().Add(CObjectId("Turbo"), 100);
  bike.play->AddPlayElement(skillsParams.CreateElement(), nullptr, &skillsParams);
  bike.play->OnPlayElementsCreated();
  auto* rider = MemNew<Physics::Rider>();
  rider->Attach(&v, &riderRecord);
  v.m_elements.PushBack(rider);
  auto* handler = MemNew<Physics::BikeInputHandler>();
  handler->Attach(&v, &handlerRecord);
  v.m_elements.PushBack(handler);
  auto* scrub = static_cast<ScrubVehicleElement*>(scrubRecord.CreateElement(&v));
  v.m_elements.PushBack(scrub);
  scrub->Reset();
  scrub->SetEnabled(true);
  v.m_fSpeed = 10.0f;

  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, bytes);
  for (int read = 0; read < 8 && !stream.HasFailed(); ++read) scrub->ReadNetState(stream);
  for (uint32_t step = 0; step < 24; ++step) {
    const uint8_t b = bytes > 0 ? data[step % bytes] : 0;
    v.m_sInput.uiGameData = (b & 1) != 0 ? 0x100 : 0;
    for (uint32_t w = 0; w < 2; ++w) v.GetWheel(w)->m_vPos.y = (b & (2u << w)) != 0 ? 1.0f : 0.0f;
    v.GetWheel(0)->m_fUnderground = (b & 8) != 0 ? 0.5f : 0.0f;
    scrub->Update();
  }
  NET::BitStream out;
  scrub->WriteNetState(out);
  return 0;
}
