// Fuzz target of the flags' and the cut-track detector's state readers: the input is read as the
// state of every flag, of the detector and of the chequered flag of one rider, twice (so raised
// states get confirmed), and the elements then take a step. Nothing may crash, read out of bounds or
// leak.
#include <cstdint>

#include "gamelib/play/flags/CutTrackDetector.h"
#include "gamelib/play/flags/PenaltyFlags.h"
#include "gamelib/play/flags/WarningFlags.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "net/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WrongWayFlag::Params wrongWay;
  static CutTrackDetector::Params detector;
  static YellowFlag::Params yellow;
  static GreenFlag::Params green;
  static BlueFlag::Params blue;
  static RideThroughFlag::Params rideThrough;
  static BlackFlag::Params black;
  static BlackAndWhiteFlag::Params blackAndWhite;
  static const PlayElement::Params* const kParams[] = {&wrongWay, &detector, &yellow,      &green,
                                                       &blue,     &rideThrough, &black, &blackAndWhite};
  const uint32_t bytes = static_cast<uint32_t>(size > 4096 ? 4096 : size);

  playtest::PlayVehicle<> vehicle(0, CZL_PhysicsComponent::kFlagHuman);
  for (const PlayElement::Params* params : kParams) vehicle.play->AddPlayElement(params->CreateElement(), nullptr, params);
  vehicle.play->OnPlayElementsCreated();
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, bytes);
  for (int pass = 0; pass < 2; ++pass) {
    for (PlayElement* element : vehicle.play->GetPlayElements()) element->ReadState(stream);
  }
  CZL_BaseVehicle* list[] = {vehicle.vehicle.get()};
  vehicle.play->UpdatePlayElements(0.04f, list, 1);

  ChequeredFlag::Config config;
  ChequeredFlag chequered;
  chequered.Init(&config, nullptr, nullptr);
  NET::BitStream race = NET::BitStream::BitStreamOnBuffer(data, bytes);
  for (int i = 0; i < 4; ++i) chequered.ReadState(race);
  return 0;
}
