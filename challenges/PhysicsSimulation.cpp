#include "challenges/PhysicsSimulation.h"

#include <algorithm>
#include <vector>

#include "collidables/ClothManager.h"
#include "collidables/GfxClothGroup.h"
#include "collidables/CollidableObjectManager.h"
#include "collidables/DeformableSkeletonManager.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/world/GameWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/data/WorldFactory.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/World.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// Every simulation alive (main thread only), so that a vehicle going away leaves them all.
std::vector<PhysicsSimulation*>& PsLiveSimulations() {
  static std::vector<PhysicsSimulation*> s_live;
  return s_live;
}
}  // namespace

void PhysicsSimulation::ForgetVehicle(Physics::Vehicle* vehicle) {
  for (PhysicsSimulation* simulation : PsLiveSimulations()) simulation->RemoveVehicle(vehicle);
}

// Worlds come from the world factory's builder, which makes them in the engine allocator.
PhysicsSimulation::PhysicsSimulation(int maxVehicles) {
  PsLiveSimulations().push_back(this);
  m_deformableSkeletons = MemNew<DeformableSkeletonManager>();
  m_clothManager = MemNew<PhysicsAnimators::ClothManager>();
  Physics::WorldFactory* factory = Physics::WorldFactory::GetInstance();
  if (factory != nullptr) {
    m_world = factory->CreateWorld();
    if (factory->GetOption()) m_secondWorld = factory->CreateWorld();
  }
  if (maxVehicles > 0) {
    m_vehicles.Reserve(maxVehicles);
    m_components.Reserve(maxVehicles);
  }
}

PhysicsSimulation::~PhysicsSimulation() {
  std::vector<PhysicsSimulation*>& live = PsLiveSimulations();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // The groups draw the cloths, which hang on the processors' slots: they go first.
  DestroyClothGraphics(m_clothGroups);
  MemDelete(m_clothManager);
  m_clothManager = nullptr;
  // The skeletons leave the vehicles' bodies while those still exist.
  MemDelete(m_deformableSkeletons);
  m_deformableSkeletons = nullptr;
  // The managers' bodies leave the worlds before the worlds go.
  MemDelete(m_collidableManager);
  m_collidableManager = nullptr;
  MemDelete(m_collidableCompanion);
  m_collidableCompanion = nullptr;
  // The vehicles outlive the simulation only as objects: they forget its worlds.
  for (Physics::Vehicle* vehicle : m_vehicles) {
    if (vehicle->GetWorld() == m_world) {
      vehicle->RemoveFromWorld();
      vehicle->SetWorld(nullptr, nullptr);
    }
  }
  if (m_world != nullptr) {
    m_world->ClearTerrain();
    MemDelete(m_world);
    m_world = nullptr;
  }
  if (m_secondWorld != nullptr) {
    m_secondWorld->ClearTerrain();
    MemDelete(m_secondWorld);
    m_secondWorld = nullptr;
  }
  m_vehicles.Free();
  m_components.Free();
}

bool PhysicsSimulation::AddVehicle(Physics::Vehicle* vehicle) {
  if (vehicle == nullptr) return true;
  for (Physics::Vehicle* listed : m_vehicles) {
    if (listed == vehicle) return true;
  }
  vehicle->SetWorld(m_world, m_secondWorld);
  m_vehicles.PushBack(vehicle);
  m_components.PushBack(dynamic_cast<CZL_PhysicsComponent*>(vehicle));
  return false;
}

bool PhysicsSimulation::RemoveVehicle(Physics::Vehicle* vehicle) {
  for (int i = 0; i < m_vehicles.Count(); ++i) {
    if (m_vehicles[i] != vehicle) continue;
    m_vehicles.EraseAt(i);
    m_components.EraseAt(i);
    if (m_listener == vehicle) m_listener = nullptr;
    if (m_clothVehicle == vehicle) m_clothVehicle = nullptr;
    return true;
  }
  return false;
}

void PhysicsSimulation::WritePoolRecord(NET::BitStream& stream) const {
  stream.WriteUInt16(static_cast<KIV::uint16>(m_vehicles.Count()));
  for (int i = 0; i < m_vehicles.Count(); ++i) stream.WriteBit(IsActive(i));
}

bool PhysicsSimulation::ReadPoolRecord(NET::BitStream& stream) const {
  const KIV::uint16 count = stream.ReadUInt16();
  if (!stream.HasFailed() && count != static_cast<KIV::uint16>(m_vehicles.Count())) stream.MarkFailed();
  for (int i = 0; i < count && !stream.HasFailed(); ++i) stream.ReadBit();
  return !stream.HasFailed();
}

bool PhysicsSimulation::IsActive(int i) const {
  const CZL_PhysicsComponent* component = m_components[i];
  const CZL_BaseVehicle* owner = component != nullptr ? component->GetOwner() : nullptr;
  return owner == nullptr || owner->IsActive;
}

void PhysicsSimulation::PreStepOne(int i, float dt) {
  if (CZL_PhysicsComponent* component = m_components[i]) {
    component->PreStepComponent(dt);
    return;
  }
  m_vehicles[i]->PreStep();
  m_vehicles[i]->ApplyForces();
}

void PhysicsSimulation::PostStepOne(int i, float dt, bool worldSimulates) {
  Physics::Vehicle* vehicle = m_vehicles[i];
  vehicle->IntegrateStep(dt, !worldSimulates);
  if (CZL_PhysicsComponent* component = m_components[i]) {
    component->PostStepComponent();
  } else {
    vehicle->PostStep();
  }
}

void PhysicsSimulation::Step() {
  const float dt = GetTimeStep();
  const int count = m_vehicles.Count();
  if (m_collidableManager != nullptr && m_collidablesEnabled && m_collidablesActive) {
    m_collidableManager->Update();
    if (m_deformableSkeletons != nullptr) m_deformableSkeletons->Update();
  }
  // Each pass asks for the next vehicle's lines while it steps one.
  if (count > 0) m_vehicles[0]->AskForStepLines();
  for (int i = 0; i < count; ++i) {
    if (i + 1 < count) m_vehicles[i + 1]->AskForStepLines();
    if (IsActive(i)) PreStepOne(i, dt);
  }
  const bool worldSimulates = m_world != nullptr && m_world->SimulatesRigidBodies();
  if (worldSimulates) m_world->Step(dt, true);
  if (count > 0) m_vehicles[0]->AskForStepLines();
  for (int i = 0; i < count; ++i) {
    if (i + 1 < count) m_vehicles[i + 1]->AskForStepLines();
    if (IsActive(i)) PostStepOne(i, dt, worldSimulates);
  }
  if (m_world != nullptr) m_world->StepEnvironment(dt);
  UpdateCloths(dt);
  ++m_stepCount;
}

void PhysicsSimulation::UpdateCloths(float dt) {
  if (m_clothManager == nullptr || m_clothVehicle == nullptr) return;
  const Physics::Object* body = m_clothVehicle->GetPhysicsObject();
  if (body == nullptr) return;
  KIV::GMatrix m;
  body->GetMatrix(m);
  const KIV::GVector3 position{m.m[3][0], m.m[3][1], m.m[3][2]};
  const KIV::GVector3 forward{m.m[2][0], m.m[2][1], m.m[2][2]};
  const KIV::GVector3 up{m.m[1][0], m.m[1][1], m.m[1][2]};
  const KIV::GVector3 wind = m_world != nullptr ? m_world->GetWeather().driftOffset : KIV::GVector3{};
  m_clothManager->Update(dt, position, forward, up, wind);
}

void PhysicsSimulation::StepCollidables(float timeStep) {
  // Nothing of the collidables is stepped here a second time: Step has run the manager.
  (void)timeStep;
}

void PhysicsSimulation::ResetCollidables() {
  if (m_collidableManager != nullptr) m_collidableManager->Reset();
  if (m_collidableCompanion != nullptr) m_collidableCompanion->Reset();
}

void PhysicsSimulation::SetUpClothGraphics(CGameWorld& world) {
  if (m_clothManager != nullptr) ::SetUpClothGraphics(world, *m_clothManager, m_clothGroups);
}

void PhysicsSimulation::UpdateCollidablesFrame() {
  for (GfxClothGroup* group : m_clothGroups) group->Update();
  // The skeletons' commands first: the objects they bind or move are flushed below in this frame.
  if (m_deformableSkeletons != nullptr) m_deformableSkeletons->FlushGraphicCommands();
  if (m_collidableManager == nullptr || !m_collidablesEnabled) return;
  // Both managers bind the same world: its objects are flushed once.
  if (CGameWorld* world = m_collidableManager->GetBoundWorld()) world->GetCollidableObjects().Update(nullptr);
}

void PhysicsSimulation::StepVehicle(Physics::Vehicle* vehicle) {
  const float dt = GetTimeStep();
  for (int i = 0; i < m_vehicles.Count(); ++i) {
    if (m_vehicles[i] != vehicle || !IsActive(i)) continue;
    PreStepOne(i, dt);
    // One vehicle alone: its own body is integrated whatever the world does.
    PostStepOne(i, dt, false);
    return;
  }
}

void PhysicsSimulation::UpdateTerrainFriction() {
  // The next component's setting lines are asked for while one is updated.
  const int count = m_components.Count();
  for (int i = 0; i < count; ++i) {
    if (i + 1 < count && m_components[i + 1] != nullptr) m_components[i + 1]->AskForTerrainFrictionLines();
    if (m_components[i] != nullptr && IsActive(i)) m_components[i]->UpdateTerrainFriction();
  }
}

void PhysicsSimulation::ApplySlipstreams(const CZL_BaseVehicleManager& manager) {
  const int count = manager.GetLoopCount();
  m_slipstreamPlaces.Clear();
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = manager.GetItem(i);
    CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
    m_slipstreamPlaces.PushBack(physics != nullptr && vehicle->IsActive ? physics : nullptr);
  }
  Physics::Vehicle::ApplySlipstreams(m_slipstreamPlaces.Data(), m_slipstreamPlaces.Count());
}

void PhysicsSimulation::UpdateVehicleStates() {
  for (int i = 0; i < m_components.Count(); ++i) {
    if (m_components[i] != nullptr && IsActive(i)) m_components[i]->UpdateOffTrackAndRevs();
  }
}

void PhysicsSimulation::InitCollidables(const CollidableRaceRecord& race, float stepTime, int managerOption) {
  if (m_world != nullptr) {
    m_world->SetFixedTimeStep(stepTime);
    if (m_world->SimulatesRigidBodies() && m_collidableManager == nullptr) {
      m_collidableManager = MemNew<CollidableObjectManager>(m_world, race, managerOption != 0);
    }
  }
  if (m_secondWorld != nullptr) {
    // The second world never steps more coarsely than 60 times a second.
    float t = GetSchedulerTimes().timeStep;
    if (t > 0.016666668f) t = 0.016666668f;
    m_secondWorld->SetFixedTimeStep(t);
    if (m_secondWorld->SimulatesRigidBodies() && m_collidableCompanion == nullptr) {
      m_collidableCompanion = MemNew<CollidableObjectManager>(m_secondWorld, race, false);
    }
  }
  if (m_deformableSkeletons != nullptr) m_deformableSkeletons->SubscribeToVehicles(m_vehicles);
  // The cloths hear the bodies the world's contacts knock loose and the poles the processors bind.
  if (m_clothManager != nullptr) {
    if (m_world != nullptr) m_world->SubscribeObserver(m_clothManager->GetWorldSubscription());
    if (m_collidableManager != nullptr) {
      m_collidableManager->SubscribeToProcessor(m_clothManager->GetProcessorSubscription(0), CObjectId("DynamicObjects"));
      m_collidableManager->SubscribeToProcessor(m_clothManager->GetProcessorSubscription(1), CObjectId("StaticObjects"));
    }
  }
}

bool PhysicsSimulation::SetupCollidables(CGameWorld& world, int flag) {
  // Before the binding: the processors may bind poles at once, and a new cloth needs its pairs.
  if (m_clothManager != nullptr) {
    m_clothManager->Reset();
    m_clothManager->ResolveAttachPairs(world.GetObjects(),
                                       world.GetPVSWorld() != nullptr ? &world.GetPVSWorld()->GetObjects() : nullptr);
  }
  if (m_collidableManager != nullptr) {
    m_collidableManager->SetVehicle(m_listener);
    m_collidableManager->BindObjects(&world, flag != 0);
  }
  if (m_collidableCompanion != nullptr) {
    m_collidableCompanion->SetVehicle(m_listener);
    m_collidableCompanion->BindObjects(&world, true);
  }
  if (m_deformableSkeletons == nullptr) return false;
  // The race's bikes get their bodies when the race starts, after InitCollidables: the skeletons
  // listen to them from here on (a body listened to already is not added twice).
  m_deformableSkeletons->SubscribeToVehicles(m_vehicles);
  return m_deformableSkeletons->Init(DeformableSkeletonManager::kSettingsFile, &world.GetCollidableObjects());
}

bool PhysicsSimulation::SetTrackRecord(CollisionLib::Terrain* terrain) {
  m_trackTerrain = terrain;
  if (m_world != nullptr) m_world->SetTerrain(terrain);
  if (m_secondWorld != nullptr) m_secondWorld->SetTerrain(terrain);
  // The worlds take any terrain; the answer tells whether one took it.
  return m_secondWorld != nullptr || m_world != nullptr;
}

float PhysicsSimulation::GetTimeStep() const {
  return m_world != nullptr ? m_world->GetFixedTimeStep() : 1.0f / 60.0f;
}

void PhysicsSimulation::SetTimeStep(float step) {
  if (m_world != nullptr && step > 0.0f) m_world->SetFixedTimeStep(step);
}
