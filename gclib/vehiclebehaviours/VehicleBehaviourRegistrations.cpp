/*
 * Fills the registry that turns a class identifier into a new graphic behaviour, and adds the
 * cockpit's input to a second registry. The creators are function templates passed by address and
 * carry no state, so a variant such as a steering kind or a brake mode is fixed as a template
 * argument. The initialiser of g_registered runs the list during start-up, and a direct call runs
 * the same list again. Creation uses non-throwing new, so whoever calls a creator has to expect
 * null.
 */
#include "gclib/vehiclebehaviours/VehicleBehaviourRegistrations.h"

#include <new>

#include "gclib/behaviours/AntennaBehaviour.h"
#include "gclib/behaviours/DamageBehaviour.h"
#include "gclib/behaviours/DirtBehaviour.h"
#include "gclib/behaviours/DirtWheelBehaviour.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/IncandescentBrakeBehaviour.h"
#include "gclib/behaviours/LeverBehaviour.h"
#include "gclib/behaviours/LightBehaviour.h"
#include "gclib/behaviours/DeformationBehaviour.h"
#include "gclib/behaviours/DetachedPartSwitchBehaviour.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "gclib/vehiclebehaviours/HandsBehaviour.h"
#include "gclib/vehiclebehaviours/VehicleLookBehaviours.h"

namespace GCLib {

namespace {

// Needs a T with a default constructor; each T yields its own function with the same signature.
template <class T>
GraphicBehaviourInterface* NewBehaviour() {
  return new (std::nothrow) T();
}

template <int Kind>
GraphicBehaviourInterface* NewSteering() {
  return new (std::nothrow) SteeringBehaviour(Kind);
}

// Without its strategy a hands behaviour could do nothing: no behaviour is made.
template <class S, KIV::uint32 Key>
GraphicBehaviourInterface* NewHands() {
  S* strategy = new (std::nothrow) S();
  if (strategy == nullptr) return nullptr;
  HandsBehaviour* hands = new (std::nothrow) HandsBehaviour(Key, strategy);
  // When the behaviour could not be made nothing else holds the strategy, so it is freed here;
  // otherwise it is left with the behaviour.
  if (hands == nullptr) delete strategy;
  return hands;
}

template <bool WheelMode>
GraphicBehaviourInterface* NewBrakeGlow() {
  return new (std::nothrow) IncandescentBrakeBehaviour(WheelMode);
}

// For classes with a kClassId and a default constructor; those that need constructor arguments are
// registered by hand below.
template <class T>
void Register() {
  GraphicBehaviourRegistry::Instance().Register(T::kClassId, &NewBehaviour<T>);
}

// Kept for the side effect of its initialiser, not for its value.
const bool g_registered = [] {
  RegisterVehicleBehaviours();
  return true;
}();

}  // namespace

// Naming g_registered keeps the constant in use. During the start-up call it is still being
// initialised, which does not matter because the value is dropped.
void RegisterVehicleBehaviours() {
  (void)g_registered;
  GraphicBehaviourRegistry& registry = GraphicBehaviourRegistry::Instance();
  Register<AnalogicRPMBehaviour>();
  Register<OcclusionBehaviour>();
  Register<AttachPartBehaviour>();
  Register<ColorBehaviour>();
  Register<DigitalGearsBehaviour>();
  Register<DigitalRPMBehaviour>();
  Register<DigitalSpeedBehaviour>();
  registry.Register(HandsBehaviour::kCarClassId, &NewHands<HandsBehaviour::CarStrategy, HandsBehaviour::kCarClassId>);
  registry.Register(HandsBehaviour::kBikeClassId, &NewHands<HandsBehaviour::BikeStrategy, HandsBehaviour::kBikeClassId>);
  Register<RPMLedBehaviour>();
  // The template argument equals the index of the identifier, so kind n is made for kClassIds[n];
  // the two must change together.
  registry.Register(SteeringBehaviour::kClassIds[0], &NewSteering<0>);
  registry.Register(SteeringBehaviour::kClassIds[1], &NewSteering<1>);
  registry.Register(SteeringBehaviour::kClassIds[2], &NewSteering<2>);
  registry.Register(SteeringBehaviour::kClassIds[3], &NewSteering<3>);
  registry.Register(SteeringBehaviour::kClassIds[4], &NewSteering<4>);
  registry.Register(SteeringBehaviour::kClassIds[5], &NewSteering<5>);
  Register<WiperBehaviour>();
  Register<AlphaOnCameraCollisionBehaviour>();
  Register<CheckpointsParticlesBehaviour>();
  Register<CockpitBehaviour>();
  Register<RiderDirtBehaviour>();
  // The damaged vehicle's look.
  Register<DamageBehaviour>();
  Register<DeformationBehaviour>();
  Register<DetachedPartSwitchBehaviour>();
  // Glowing brake discs (per wheel, or per item) and the handlebar levers.
  registry.Register(IncandescentBrakeBehaviour::kClassId, &NewBrakeGlow<true>);
  registry.Register(IncandescentBrakeBehaviour::kItemModeClassId, &NewBrakeGlow<false>);
  Register<LeverBehaviour>();
  Register<LightBehaviour>();
  Register<DirtWheelBehaviour>();
  Register<DirtBehaviour>();
  Register<AntennaBehaviour>();
  // The number of views is known only at creation, so this creator takes an argument, unlike those
  // of the behaviours.
  BehaviourInputRegistry::Instance().Register(CockpitBehaviourInput::kClassId, [](int views) -> BehaviourInput* {
    return new (std::nothrow) CockpitBehaviourInput(views);
  });
}

}  // namespace GCLib
