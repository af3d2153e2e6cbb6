/*
 * Builds the list of creators and metadata records that the rider animation, particle, decal,
 * control zone and replay classes contribute. Three views put three different registries behind
 * one kind of probe, which creates the object for a key, reads the class identifier it reports and
 * deletes it again. Creator rows name the view whose registry they belong to, while metadata rows
 * pair a global pointer slot with the GetMetadata function of the same class. Views and table are
 * function-local statics, so they are built on first use and shared by later calls.
 */
#include "Tables.h"

#include "gclib/behaviours/AmbientParticlesBehaviour.h"
#include "gclib/behaviours/CollisionParticlesBehaviour.h"
#include "gclib/behaviours/DriftDecalsBehaviour.h"
#include "gclib/behaviours/EventDrivenParticlesBehaviour.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/modules/BikeInputFiller.h"
#include "gclib/modules/GraphicModule.h"
#include "gclib/modules/RiderInputFiller.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimKitReplay.h"
#include "gclib/rideranimation/RiderAnimationParams.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "gclib/vehiclebehaviours/ControlZones.h"
#include "kiv/core/Registry.h"

// These globals are declared outside the namespace because their definitions have global scope,
// and moving them into Registrations would name different symbols. The arrays have no bound here,
// so the compiler cannot check the indices used in the table against their real length.
extern const KIV::Metadata::Class* const g_forcedRiderAnimationClasses[];
extern const KIV::Metadata::Class* const g_forcedControlZoneClasses[];
// Unlike the two arrays this is a single pointer that is not const itself, so its row passes the
// address of the variable and not of an element.
extern KIV::Metadata::Class* g_pAnimKitReplayMetadata;

namespace Registrations {

namespace {

// The program's graphic-module, behaviour-input and graphic-behaviour registries: what a creator
// makes reports its class identifier. The views list no keys: these registries also hold the
// creators of the graphic components' own behaviours and modules, whose rows come with them.
const RegistryView& ModuleView() {
  using Registry = GraphicModule::ModuleRegistry;
  // The probe answers false when the registry makes nothing for the key, and then leaves the
  // reported value as it was. A caller may read that value only after true, and must pass a valid
  // pointer for it.
  static const RegistryView view{
      "graphic modules",
      {},
      [](std::uint64_t key, std::uint64_t* reported) {
        // This constructs a real module, so a probe also runs the constructor and destructor of
        // the class.
        GraphicModule::IGraphicModule* module = Registry::Instance().Create(key);
        if (module == nullptr) return false;
        *reported = module->GetClassId();
        // The probe owns what the registry created. The identifier has to be read before this,
        // since it comes from the live object.
        delete module;
        return true;
      }};
  return view;
}

// Same contract as ModuleView, for a registry whose Create takes a second argument besides the
// key.
const RegistryView& InputView() {
  using Registry = GCLib::BehaviourInputRegistry;
  static const RegistryView view{
      "behaviour inputs",
      {},
      [](std::uint64_t key, std::uint64_t* reported) {
        GCLib::BehaviourInput* input = Registry::Instance().Create(key, 1);
        if (input == nullptr) return false;
        *reported = input->GetClassId();
        // Without this each successful probe would leak one input.
        delete input;
        return true;
      }};
  return view;
}

// Same contract as the two views above, but this registry is asked with a 32-bit key.
const RegistryView& BehaviourView() {
  using Registry = GCLib::GraphicBehaviourRegistry;
  static const RegistryView view{
      "graphic behaviours",
      {},
      [](std::uint64_t key, std::uint64_t* reported) {
        // The cast keeps the low 32 bits of the key, so 0x100000001 would ask for the creator of
        // 1. Keys of this view therefore have to fit in 32 bits.
        GCLib::GraphicBehaviourInterface* behaviour = Registry::Instance().Create(static_cast<KIV::uint32>(key));
        if (behaviour == nullptr) return false;
        *reported = behaviour->GetClassId();
        delete behaviour;
        return true;
      }};
  return view;
}

}  // namespace

// The rider animation's and the bike graphics' creators and records.
const Table& VehicleGraphicsTable() {
  // The creator rows pass kClassId twice, because a creator is keyed by the same identifier that
  // its object reports. The forced metadata rows depend on position: elements 0 to 6 of the rider
  // array and 0 to 3 of the control zone array must stay in the order in which those arrays are
  // defined. Reordering an array without its rows would pair a slot with the GetMetadata of
  // another class. Some rows give a further name at the end, which differs from the row's own
  // name.
  static const Table table{
      "vehicle graphics",
      {
          Registration(&ModuleView(), "GraphicModule::BikeInputFiller", GraphicModule::BikeInputFiller::kClassId,
                       GraphicModule::BikeInputFiller::kClassId),
          Registration(&ModuleView(), "GraphicModule::RiderInputFiller", GraphicModule::RiderInputFiller::kClassId,
                       GraphicModule::RiderInputFiller::kClassId),
          Registration(&InputView(), "GCLib::BehaviourInputVehicle", GCLib::BehaviourInputVehicle::kClassId,
                       GCLib::BehaviourInputVehicle::kClassId),
          Registration(&InputView(), "GCLib::RiderBehaviourInput", GCLib::RiderBehaviourInput::kClassId,
                       GCLib::RiderBehaviourInput::kClassId),
          Registration(&BehaviourView(), "GCLib::RiderAnimationsBehaviour", GCLib::RiderAnimationsBehaviour::kClassId,
                       GCLib::RiderAnimationsBehaviour::kClassId),
          ForcedMetadata("GCLib::RiderAnimationsBehaviour::RiderComponentEFxInput", &g_forcedRiderAnimationClasses[0],
                         &GCLib::RiderComponentEFxInput::GetMetadata, nullptr, "RiderAnimationsBehaviour::RiderComponentEFxInput"),
          ForcedMetadata("GCLib::RiderAnimationsBehaviour::RiderComponentEFxIK", &g_forcedRiderAnimationClasses[1],
                         &GCLib::RiderComponentEFxIK::GetMetadata, nullptr, "RiderAnimationsBehaviour::RiderComponentEFxIK"),
          ForcedMetadata("GCLib::RiderAnimationsBehaviour::AnimRiderComponentSpeedSetup", &g_forcedRiderAnimationClasses[2],
                         &GCLib::rideranim::AnimRiderComponentSpeedSetup::GetMetadata, nullptr, "RiderAnimationsBehaviour::SpeedSetup"),
          ForcedMetadata("GCLib::RiderAnimationsBehaviour::AnimRiderComponentSpeedSetupContainer", &g_forcedRiderAnimationClasses[3],
                         &GCLib::rideranim::AnimRiderComponentSpeedSetupContainer::GetMetadata, nullptr, "RiderAnimationsBehaviour::Fall"),
          ForcedMetadata("GCLib::RiderAnimationsBehaviour::AnimRiderParams", &g_forcedRiderAnimationClasses[4],
                         &GCLib::rideranim::AnimRiderParams::GetMetadata, nullptr, "RiderAnimationsBehaviour::AnimRiderParams"),
          ForcedMetadata("GCLib::RiderAnimationsBehaviour::AKITAnimType", &g_forcedRiderAnimationClasses[5],
                         &GCLib::rideranim::AKITAnimType::GetMetadata, nullptr, "RiderAnimationsBehaviour::AKITAnimType"),
          ForcedMetadata("GCLib::RiderAnimationsBehaviour::AnimationParams", &g_forcedRiderAnimationClasses[6],
                         &GCLib::rideranim::AnimationParams::GetMetadata, nullptr, "RiderAnimationsBehaviour::AnimationParams"),
          Registration(&BehaviourView(), "GCLib::AmbientParticlesBehaviour", GCLib::AmbientParticlesBehaviour::kClassId,
                       GCLib::AmbientParticlesBehaviour::kClassId),
          Registration(&BehaviourView(), "GCLib::CollisionParticlesBehaviour", GCLib::CollisionParticlesBehaviour::kClassId,
                       GCLib::CollisionParticlesBehaviour::kClassId),
          Registration(&BehaviourView(), "GCLib::EventDrivenParticlesBehaviour", GCLib::EventDrivenParticlesBehaviour::kClassId,
                       GCLib::EventDrivenParticlesBehaviour::kClassId),
          Registration(&BehaviourView(), "GCLib::DriftDecalsBehaviour", GCLib::DriftDecalsBehaviour::kClassId,
                       GCLib::DriftDecalsBehaviour::kClassId),
          ForcedMetadata("ControlZone", &g_forcedControlZoneClasses[0], &ControlZone::GetMetadata),
          ForcedMetadata("ControlPoint", &g_forcedControlZoneClasses[1], &ControlPoint::GetMetadata),
          ForcedMetadata("ControlPlane", &g_forcedControlZoneClasses[2], &ControlPlane::GetMetadata),
          ForcedMetadata("ControlZonesSettings", &g_forcedControlZoneClasses[3], &ControlZonesSettings::GetMetadata,
                         nullptr, "GraphicsManager.ControlZonesSettings"),
          ForcedMetadata("Replay::AnimKitReplay", &g_pAnimKitReplayMetadata, &Replay::AnimKitReplay::GetMetadata),
      }};
  return table;
}

}  // namespace Registrations
