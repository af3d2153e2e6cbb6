/*
 * Connects the vehicle manager to its physics simulation: set-up makes the simulation on demand,
 * while the per-step calls use the one the manager holds and do nothing without it. SetupRace
 * belongs before the first CreatePhysicsComponent, because either may make the simulation and the
 * worlds it gets are settled at that moment. Callers reach the object through Current, which
 * prefers the latest one put in place over the program's own.
 */
#include "challenges/RacePhysicsAccess.h"

#include "challenges/PhysicsSimulation.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/data/WorldFactory.h"
#include "physics/world/World.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

CZL_BaseVehicleManager* RpaCurrentManager() {
  const auto* entry = KIV::MetadataRegistry::GetEntry("Race.VehicleManager");
  return entry != nullptr ? static_cast<CZL_BaseVehicleManager*>(entry->m_pObject) : nullptr;
}

// Makes the simulation on the first call and leaves it with the manager; later calls return that
// one and ignore the terrain argument. Null when the allocation fails.
PhysicsSimulation* RpaSimulation(CZL_BaseVehicleManager& manager, CollisionLib::Terrain* terrain) {
  if (manager.GetPhysicsSimulation() == nullptr) {
    if (auto* simulation = MemNew<PhysicsSimulation>(PhysicsSimulation::kManagerCapacity)) {
      simulation->SetTrackRecord(terrain);
      manager.SetPhysicsSimulation(simulation);
    }
  }
  return manager.GetPhysicsSimulation();
}

RacePhysicsAccess* g_pInPlace = nullptr;

}  // namespace

RacePhysicsAccess& RacePhysicsAccess::Instance() {
  static RacePhysicsAccess s_program{ProgramSide{}};
  return s_program;
}

RacePhysicsAccess& RacePhysicsAccess::Current() { return g_pInPlace != nullptr ? *g_pInPlace : Instance(); }

// Objects in place form a chain: with A current, making B stores A in m_pReplaced, and destroying
// B makes A current again.
RacePhysicsAccess::RacePhysicsAccess() : m_pReplaced(g_pInPlace) { g_pInPlace = this; }

RacePhysicsAccess::~RacePhysicsAccess() {
  if (g_pInPlace == this) g_pInPlace = m_pReplaced;
}

void RacePhysicsAccess::SetupRace(CZL_BaseVehicleManager& manager, const CAbsRaceSettings& settings) {
  // Must precede RpaSimulation: the simulation's constructor reads this option once to decide
  // whether to make a second world.
  if (Physics::WorldFactory* factory = Physics::WorldFactory::GetInstance()) factory->SetOption(settings.UseLowFreqWorld);
  PhysicsSimulation* simulation = RpaSimulation(manager, s_terrain);
  if (simulation == nullptr) return;
  // Needed for a simulation that existed before this call, which would otherwise keep its earlier
  // terrain.
  simulation->SetTrackRecord(s_terrain);
  for (Physics::World* world : {simulation->GetWorld(), simulation->GetSecondWorld()}) {
    if (world == nullptr) continue;
    world->GetWeather().airTemperature = settings.AirTemperature;
    world->GetWeather().groundTemperature = settings.AsphaltTemperature;
  }
}

CZL_PhysicsComponent* RacePhysicsAccess::CreatePhysicsComponent(CZL_BaseVehicle& vehicle, const CVehicleCfg& config,
                                                                const CAbsRaceSettings& settings) {
  auto* component = MemNew<CZL_PhysicsComponent>(config.PhysicsVehicleProperties, settings.WetCondition);
  if (component == nullptr) return nullptr;
  component->SetOwner(&vehicle);
  component->m_bWet = settings.WetCondition;
  // The race's control bits: a remote participant's vehicle is driven by what arrives for it.
  KIV::uint16 flags = config.IsLocalHuman() ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI;
  // Remote is added to the human or AI bit, not put in its place: a remote vehicle that is not a
  // local human carries both kFlagAI and kFlagRemote.
  if (config.IsRemote()) flags = KIV::uint16(flags | CZL_PhysicsComponent::kFlagRemote);
  component->m_uiFlags = flags;
  component->SetConfig(const_cast<CVehicleCfg*>(&config));
  vehicle.SetEventSender(component);
  if (CZL_BaseVehicleManager* manager = RpaCurrentManager()) {
    if (PhysicsSimulation* simulation = RpaSimulation(*manager, s_terrain)) {
      // The simulation's terrain is used, so the component and the worlds agree even if s_terrain
      // has changed since.
      component->SetTerrain(simulation->GetTrackRecord());
      simulation->AddVehicle(component);
    }
  } else {
    component->SetTerrain(s_terrain);
  }
  return component;
}

void RacePhysicsAccess::DestroyPhysicsComponent(CZL_PhysicsComponent* component) {
  if (component == nullptr) return;
  // Comes before the delete: simulations hold plain pointers to the component in their vehicle
  // list and as listener and cloth vehicle, and this clears them all.
  PhysicsSimulation::ForgetVehicle(component);
  component->RemoveFromWorld();
  MemDelete(component);
}

void RacePhysicsAccess::SetInWorld(CZL_BaseVehicle& vehicle, bool inWorld) {
  CZL_PhysicsComponent* component = vehicle.GetPhysicsComponent();
  if (component == nullptr) return;
  if (inWorld) {
    component->AddToWorld();
  } else {
    component->RemoveFromWorld();
  }
}

void RacePhysicsAccess::ResetComponent(CZL_BaseVehicle& vehicle) {
  CZL_PhysicsComponent* component = vehicle.GetPhysicsComponent();
  if (component == nullptr) return;
  component->Index = vehicle.GetIndex();
  component->Reset();
  // Only ever adds: an inactive vehicle that is still in the world is not taken out here.
  if (vehicle.IsActive && !component->IsInWorld()) component->AddToWorld();
}

void RacePhysicsAccess::InitSimulation(CZL_BaseVehicleManager& manager, CAbsRace*, float) {
  PhysicsSimulation* simulation = RpaSimulation(manager, s_terrain);
  if (simulation == nullptr) return;
  simulation->Reset();
  CZL_BaseVehicle* human = manager.FindFirstLocalVehicle();
  // SetupCollidables later hands this listener to the collidable managers, so it has to be chosen
  // first. Without a local rider it is null, and so is the cloth vehicle, which makes UpdateCloths
  // return early.
  simulation->SetListener(human != nullptr ? human->GetPhysicsComponent() : nullptr);
  // The local rider's bike is the one that pushes the cloths.
  simulation->SetClothVehicle(human != nullptr ? human->GetPhysicsComponent() : nullptr);
}

void RacePhysicsAccess::Step(CZL_BaseVehicleManager& manager) {
  if (PhysicsSimulation* simulation = manager.GetPhysicsSimulation()) simulation->Step();
}

void RacePhysicsAccess::PrepareStep(CZL_BaseVehicleManager& manager) {
  PhysicsSimulation* simulation = manager.GetPhysicsSimulation();
  if (simulation == nullptr) return;
  // Each vehicle's air drag is lowered behind the leaders it follows within range.
  simulation->ApplySlipstreams(manager);
  simulation->UpdateTerrainFriction();
}

void RacePhysicsAccess::PostStepVehicles(CZL_BaseVehicleManager& manager) {
  if (PhysicsSimulation* simulation = manager.GetPhysicsSimulation()) simulation->UpdateVehicleStates();
}

// The simulation's own Step advances the main world only; the second one moves here, by the
// caller's time step, and only if it simulates rigid bodies.
void RacePhysicsAccess::StepSecondWorld(CZL_BaseVehicleManager& manager, float timeStep) {
  PhysicsSimulation* simulation = manager.GetPhysicsSimulation();
  if (simulation == nullptr || simulation->GetSecondWorld() == nullptr) return;
  Physics::World* world = simulation->GetSecondWorld();
  if (world->SimulatesRigidBodies()) world->Step(timeStep, true);
}

void RacePhysicsAccess::EndFrame(CZL_BaseVehicleManager&) {}

void RacePhysicsAccess::PlaceAtStart(CZL_BaseVehicle& vehicle) {
  CZL_PhysicsComponent* component = vehicle.GetPhysicsComponent();
  if (component == nullptr) return;
  // A local copy is dropped to the ground, then used for the placing. The bike faces its start
  // direction with world Y as up, whatever the slope beneath it.
  KIV::GVector3 position = component->GetStartPosition();
  component->DropToGround(position);
  component->Translate(position, component->GetStartDirection(), {0.0f, 1.0f, 0.0f});
  component->ResetState();
}
