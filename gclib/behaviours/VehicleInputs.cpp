/*
 * Registers a factory for each vehicle input class under its class identifier, during static
 * initialisation and again whenever RegisterVehicleInputs is called.
 */
#include "gclib/behaviours/VehicleInputs.h"

namespace GCLib {

namespace {

// T must accept the view count, as both inputs do through BehaviourInput's inherited constructors.
template <class T>
BehaviourInput* NewVehicleInput(int viewCount) {
  return new T(viewCount);
}

const bool g_vehicleInputsRegistered = [] {
  RegisterVehicleInputs();
  return true;
}();

}  // namespace

BehaviourInputVehicle::~BehaviourInputVehicle() { m_Wheels.Free(); }

void RegisterVehicleInputs() {
  (void)g_vehicleInputsRegistered;
  BehaviourInputRegistry::Instance().Register(BehaviourInputVehicle::kClassId, &NewVehicleInput<BehaviourInputVehicle>);
  BehaviourInputRegistry::Instance().Register(RiderBehaviourInput::kClassId, &NewVehicleInput<RiderBehaviourInput>);
}

}  // namespace GCLib
