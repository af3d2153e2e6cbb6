/*
 * Runs the computer riders of a race for the vehicle manager. Set-up copies the vehicles and
 * builds a parallel list of their physics components, race start initialises each AI component
 * with the splines and parameters, and each frame first brings inputs and followers up to date,
 * then updates the components and sets their rubber-band factors. One random generator is shared
 * by the components and also seeds the bikes, so the order in which vehicles are visited is part
 * of the result. Set-up must come before initialisation, and a reset before the updates that draw
 * from the generator.
 */
#include "ai/AIManager.h"

#include <algorithm>
#include <cmath>

#include "ai/AIComponent.h"
#include "ai/AIConfig.h"
#include "ai/AIParameters.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "os/PerformanceCounter.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;

namespace {
GVector3 Minus(const GVector3& a, const GVector3& b) { return GVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
}  // namespace

// The cast to a 64-bit value selects the microseconds constructor; a 32-bit argument would select
// the plain seed one and give both generators the same start.
CZL_AIManager::CZL_AIManager() : CZL_AIManager(static_cast<KIV::int64>(os::GetPerformanceTimeMicroseconds())) {}

CZL_AIManager::CZL_AIManager(KIV::int32 seed) : m_iRandom(seed), m_iLapsPerTryRandom(seed) {}

// A reading of 0x0000000100000005 starts the race generator at 5 and the laps-per-try generator at
// 5 XOR 1, which is 4.
CZL_AIManager::CZL_AIManager(KIV::int64 microseconds)
    : m_iRandom(static_cast<KIV::int32>(microseconds)),
      m_iLapsPerTryRandom(static_cast<KIV::int32>(static_cast<KIV::uint32>(microseconds) ^
                                                  static_cast<KIV::uint32>(static_cast<KIV::uint64>(microseconds) >> 32))) {}

// Only the race generator is written. Reader and writer must keep the same single 32-bit word, or
// whatever follows in the stream is read out of place.
void CZL_AIManager::WriteState(NET::BitStream& stream) const { stream.WriteUInt32(static_cast<KIV::uint32>(m_iRandom)); }

void CZL_AIManager::ReadState(NET::BitStream& stream) {
  const KIV::uint32 word = stream.ReadUInt32();
  // A failed read leaves the generator as it was instead of taking over a meaningless word.
  if (!stream.HasFailed()) m_iRandom = static_cast<KIV::int32>(word);
}

CZL_AIComponent* CZL_AIManager::ComponentOf(const CZL_BaseVehicle* vehicle) {
  return CZL_AIComponent::Of(vehicle != nullptr ? vehicle->GetAIComponent() : nullptr);
}

void CZL_AIManager::Setup(int vehicleCount, int ghostCount, KIV::uint32 flags,
                          const KIV::CGrowableArray<CZL_BaseVehicle*>* list) {
  // More than the race's limit: the first 29, nothing past them.
  const int count = std::clamp(vehicleCount, 0, kMaxVehicles);
  KIV::CGrowableArray<CZL_BaseVehicle*> first;
  if (list != nullptr) {
    for (int i = 0; i < list->Count() && i < kMaxVehicles; ++i) first.PushBack((*list)[i]);
  }
  Init(count, std::max(ghostCount, 0), (flags & 1u) != 0, list != nullptr ? &first : nullptr);
  m_Physics.Clear();
  // A vehicle without physics still adds a null entry, so an index means the same rider in the
  // physics list and in the vehicle list.
  for (CZL_BaseVehicle* vehicle : m_Vehicles) m_Physics.PushBack(vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr);
  // The components receive the address of the first element, so they are given it only once the
  // list has stopped growing; a later push could move the storage.
  HandOutPhysicsList();
}

// Gives each component what it needs before its Init, then hands out the vehicle list once they
// are all initialised. Without a play manager the riders are initialised with no splines and no
// network.
void CZL_AIManager::InitAll(CAbsRace* race, const CZL_PlayManager* play) {
  m_pRace = race;
  int splineCount = 0;
  if (play != nullptr) {
    splineCount = std::min(play->GetSplineCount(), kMaxSplines);
    for (int i = 0; i < splineCount; ++i) m_Splines[i] = play->GetSpline(i);
  }
  const CZL_SplineLinkTable* network = play != nullptr ? play->GetSplinePackage() : nullptr;
  const int loop = GetLoopCount();
  const AIConfig* store = AIConfig::GetInstance();
  AI_Parameters* params = store != nullptr ? store->GetParams() : nullptr;
  // The riders walk the terrain along the shared splines once between them.
  CZL_AIComponent::SplineGround ground;
  for (int i = 0; i < loop; ++i) {
    CZL_AIComponent* ai = ComponentOf(m_Vehicles[i]);
    if (ai == nullptr) continue;
    // The race's parameter set, when one was loaded.
    if (params != nullptr) ai->m_poAIParams = params;
    const CZL_PhysicsComponent* physics = m_Vehicles[i]->GetPhysicsComponent();
    const GVector3 position = physics != nullptr ? physics->m_reference.m_position : GVector3{};
    ai->ShareSplineGround(&ground);
    ai->ShareLapsPerTryRandom(&m_iLapsPerTryRandom);
    if (play != nullptr) ai->SetSplineStamp(play->GetSplineStamp());
    ai->Init(race, splineCount > 0 ? m_Splines : nullptr, splineCount, network, position);
    // The shared ground is a local of this function and is lent only for the length of Init;
    // leaving the pointer set would have the component refer to a dead object. The laps-per-try
    // generator is likewise withdrawn, so that it serves Init alone.
    ai->ShareSplineGround(nullptr);
    ai->ShareLapsPerTryRandom(nullptr);
  }
  HandOutPhysicsList();
}

void CZL_AIManager::HandOutPhysicsList() {
  const int loop = GetLoopCount();
  for (int i = 0; i < loop; ++i) {
    if (CZL_AIComponent* ai = ComponentOf(m_Vehicles[i])) {
      ai->SetVehicles(m_Physics.Count() > 0 ? &m_Physics[0] : nullptr, loop, i);
    }
  }
}

void CZL_AIManager::ResetAll() {
  // The result is dropped because the call is made to advance the state, so the first vehicle's
  // seed already differs from the word left by earlier draws.
  Ran0Random::NextInt(m_iRandom);
  const int loop = GetLoopCount();
  for (int i = 0; i < loop; ++i) {
    CZL_BaseVehicle* vehicle = m_Vehicles[i];
    if (vehicle == nullptr) continue;
    // One step per vehicle, whether or not it has physics, so the seeds follow the manager order.
    if (CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent()) {
      physics->SeedRandom(m_iRandom);
    } else {
      Ran0Random::NextInt(m_iRandom);
    }
    if (CZL_AIComponent* ai = ComponentOf(vehicle)) {
      // The generator is attached before Reset so that whatever Reset draws comes from the race's
      // sequence. Those draws fall between this vehicle's seed and the next one's, so moving
      // resets into a loop of their own would change the seeds.
      ai->SetRandom(&m_iRandom);
      ai->Reset();
    }
  }
}

void CZL_AIManager::PreUpdate() {
  const int loop = GetLoopCount();
  // One pass with one component lookup per vehicle: nothing below reads the inputs cleared here.
  for (int i = 0; i < loop; ++i) {
    CZL_BaseVehicle* vehicle = m_Vehicles[i];
    CZL_AIComponent* ai = ComponentOf(vehicle);
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    // Input is cleared only for riders this machine's AI steers; a human's or a remote rider's
    // input is left alone. The test stands before the activity check, so an inactive rider's input
    // is cleared as well.
    if (ai != nullptr && physics != nullptr && ai->IsAIDriven() && !ai->IsRemote()) physics->m_sInput.Clear();
    if (vehicle == nullptr || !vehicle->IsActive || physics == nullptr) continue;
    const GVector3 position = physics->m_reference.m_position;
    auto* play = KIV::CachedDynamicCast<CZL_PlayComponent>(vehicle->GetPlayComponent());
    if (play != nullptr) {
      const CZL_SplineInfo* sample = play->GetFollower().GetCurrentSample();
      // The dot product with the side vector is the signed sideways distance: a bike at (3,0,0)
      // beside a sample at (1,0,0) with side (1,0,0) is at 2. Without a sample the distance is 0,
      // so no old value lingers.
      play->SideDistanceFromSpline = sample != nullptr ? Minus(position, sample->Point).Dot(sample->Side) : 0.0f;
    }
    if (ai == nullptr) continue;
    const CZL_SplineInfo* sample = ai->GetFollower().GetCurrentSample();
    ai->SetLateralOffset(sample != nullptr ? Minus(position, sample->Point).Dot(sample->Side) : 0.0f);
    // The followers move last, so the lateral offset above is measured against the sample they
    // held on entry to this frame.
    ai->MoveFollowersTo(position);
  }
}

bool CZL_AIManager::IsLocalHuman(const CZL_BaseVehicle* vehicle) const {
  const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
  // Both flags matter: a human on another machine also carries the human flag and is ruled out by
  // the remote one. A vehicle without a configuration does not count as a local human.
  return config != nullptr && (config->Flags & CVehicleCfg::kFlagHuman) != 0 && (config->Flags & CVehicleCfg::kFlagRemote) == 0;
}

void CZL_AIManager::Update(float clock, float dt) {
  const int loop = GetLoopCount();
  int humans[kMaxVehicles];
  int humanCount = 0;
  for (int i = 0; i < loop && humanCount < kMaxVehicles; ++i) {
    // The list holds vehicle indices, not pointers, in the same order as the physics list given to
    // the components.
    if (IsLocalHuman(m_Vehicles[i])) humans[humanCount++] = i;
  }
  for (int i = 0; i < loop; ++i) {
    CZL_AIComponent* ai = ComponentOf(m_Vehicles[i]);
    if (ai == nullptr) continue;
    ai->SetHumans(humans, humanCount);
    ai->SetClock(clock);
    ai->Update(&m_iRandom, dt);
  }
  // The factors are set after all components have updated, so within a frame each component
  // updates with the factor of the frame before.
  RubberBand();
}

float CZL_AIManager::TrackDistance(const CZL_BaseVehicle* vehicle) {
  const auto* play = vehicle != nullptr ? KIV::CachedDynamicCast<const CZL_PlayComponent>(vehicle->GetPlayComponent()) : nullptr;
  return play != nullptr ? play->RaceDistance : 0.0f;
}

void CZL_AIManager::RubberBand() {
  const int loop = GetLoopCount();
  int reference = -1;
  for (int i = 0; i < loop && reference < 0; ++i) {
    if (IsLocalHuman(m_Vehicles[i])) reference = i;
  }
  // The first local human in manager order is the reference; further local humans are neither
  // reference nor slowed. With none, the factors keep their last values.
  if (reference < 0) return;
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  // The fallback of 10 lies just past the last valid index, so RubberBandFactor answers 1 and a
  // race without settings has no rubber band.
  const int difficulty = settings != nullptr ? settings->DifficultyLevel : 10;
  const float referenceDistance = TrackDistance(m_Vehicles[reference]);
  for (int i = 0; i < loop; ++i) {
    if (IsLocalHuman(m_Vehicles[i])) continue;
    CZL_AIComponent* ai = ComponentOf(m_Vehicles[i]);
    if (ai == nullptr) continue;
    // The component's parameters are the race's (set with the vehicles).
    ai->SetRubberBandFactor(RubberBandFactor(ai->GetParams(), difficulty, referenceDistance - TrackDistance(m_Vehicles[i])));
  }
}

float CZL_AIManager::RubberBandFactor(const AI_Parameters* params, int difficulty, float gap) {
  // Outside the ten entries (negative included) there is no rubber band.
  if (params == nullptr || difficulty < 0 || difficulty >= 10) return 1.0f;
  const AIRubberbandPars& e = params->Rubberband[difficulty];
  // MaxGap is the lower bound here, meaning the rider is furthest ahead, and MinGap the upper one.
  // With MaxGap -50 and multiplier 0.8, MinGap -10 and multiplier 1.0, a gap of -60 gives 0.8, a
  // gap of 0 gives 1, and -30 is halfway, so 0.8 + 0.2 * 0.5 = 0.9.
  if (gap < e.MaxGap) return e.MaxGap_SpeedMult;
  if (gap > e.MinGap) return 1.0f;
  const float lo = std::min(e.MinGap, e.MaxGap);
  const float hi = std::max(e.MinGap, e.MaxGap);
  // When both bounds are equal, only a gap of exactly that value gets here, and t is set to 1 to
  // avoid dividing by zero.
  const float t = hi > lo ? std::clamp((gap - lo) / (hi - lo), 0.0f, 1.0f) : 1.0f;
  // The final clamp means the rubber band can slow a rider but not push its factor above 1.
  return std::clamp(e.MaxGap_SpeedMult + std::fabs(e.MinGap_SpeedMult - e.MaxGap_SpeedMult) * t, 0.0f, 1.0f);
}

// ---- the vehicle manager's steps

namespace {
// Shared by all managers and read only when one is created, so the clock has to be set before the
// first call to Of; a manager that already exists keeps its seed.
CZL_AIManager::Clock g_seedClock = nullptr;
const KIV::LogContext g_aiManagerLog("/GAME/AI/MANAGER");
}  // namespace

void CZL_AIManager::SetSeedClock(Clock clock) { g_seedClock = clock; }

CZL_AIManager* CZL_AIManager::Existing(CZL_BaseVehicleManager& manager) {
  return dynamic_cast<CZL_AIManager*>(manager.GetAIManager());
}

CZL_AIManager* CZL_AIManager::Of(CZL_BaseVehicleManager& manager) {
  CZL_AIManager* ai = Existing(manager);
  if (ai == nullptr) {
    ai = g_seedClock != nullptr ? MemNew<CZL_AIManager>(static_cast<KIV::int64>(g_seedClock())) : MemNew<CZL_AIManager>();
    if (ai == nullptr) return nullptr;
    // Every draw of the race's computer riders, its bikes' seeds and its start lights follow from this
    // word, so a race set up on another frame (of the fixed clock) rides differently.
    g_aiManagerLog.Info("the race's AI generator starts from %d, the clock at the race's vehicle set-up",
                        static_cast<int>(ai->m_iRandom));
    manager.SetAIManager(ai);
  }
  return ai;
}

void CZL_AIManager::SetUpVehicles(CZL_BaseVehicleManager& manager, int ghostCount, KIV::uint32 flags) {
  if (CZL_AIManager* ai = Of(manager)) ai->Setup(manager.GetVehicleCount(), ghostCount, flags, &manager.GetVehicles());
}

// The components take their index with the vehicle list at InitAll.
void CZL_AIManager::SetUpVehicle(CZL_BaseVehicle& vehicle) {
  CZL_AIComponent* component = ComponentOf(&vehicle);
  AIConfig* store = AIConfig::Instance();
  // This assigns whatever the store holds, null included, so the race's parameters should be
  // loaded before its vehicles are set up. InitAll assigns the set again when there is one.
  if (component != nullptr && store != nullptr) component->m_poAIParams = store->GetParams();
}

void CZL_AIManager::InitRace(CZL_BaseVehicleManager& manager, CAbsRace* race) {
  CZL_AIManager* ai = Of(manager);
  if (ai == nullptr) return;
  // A differing count shows that the vehicles changed since set-up, or that set-up did not run.
  // Setup then rebuilds the vehicle and physics lists before InitAll walks them.
  if (ai->GetVehicleCount() != manager.GetVehicleCount() || ai->GetVehicles().Count() != manager.GetVehicles().Count()) {
    ai->Setup(manager.GetVehicleCount(), 0, 0, &manager.GetVehicles());
  }
  ai->InitAll(race, dynamic_cast<const CZL_PlayManager*>(manager.GetPlayManager()));
}

void CZL_AIManager::UpdateFrame(CZL_BaseVehicleManager& manager, float period, float accumulatedTime) {
  // Uses Existing and not Of, so a frame without a manager does nothing instead of creating one
  // with a fresh seed in the middle of a race.
  CZL_AIManager* ai = Existing(manager);
  if (ai == nullptr) return;
  ai->PreUpdate();
  const CAbsRace* race = manager.GetRace();
  // Race time is preferred as the components' clock; the accumulated time stands in only when no
  // race is attached.
  ai->Update(race != nullptr ? race->RaceTime : accumulatedTime, period);
}
