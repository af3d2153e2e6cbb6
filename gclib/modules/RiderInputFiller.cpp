/*
 * Carries the state of each vehicle's physics over to the input that animates its rider. Adding a
 * vehicle looks up the input of its "Driver" child and keeps the pair as an entry, which stays
 * until the vehicle is removed; both must therefore outlive the entry. Update walks the entries
 * and Fill copies one of them, taking environment values from the world if one is set. Fill works
 * in order: visibility, input handler, bike, rider, then AI, finishing place and slide angle.
 */
#include "gclib/modules/RiderInputFiller.h"

#include <algorithm>
#include <cmath>

#include "ai/AIComponent.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/PhysicsObjectFlag.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/Hash.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/input/InputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/pilot/ZERider.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GraphicModule {

namespace {

const KIV::uint64 kDriverRole = KIV::Hash64("Driver");
// Hashed when the program is built, not for every rider in every frame.
constexpr CObjectId kInputHandlerId("InputHandler");
constexpr CObjectId kTrackTerrainsId("TrackTerrains");
IGraphicModule* NewRiderInputFiller() { return new RiderInputFiller(); }
// The initialiser registers the filler when this file's statics are set up. An object file in a
// static library is linked only if something refers to it, which a call to
// RegisterRiderInputFiller does.
const bool g_riderFillerRegistered = [] {
  RegisterRiderInputFiller();
  return true;
}();

}  // namespace

void RegisterRiderInputFiller() {
  (void)g_riderFillerRegistered;
  ModuleRegistry::Instance().Register(RiderInputFiller::kClassId, &NewRiderInputFiller);
}

void RiderInputFiller::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) { Add(vehicle, sender); }
void RiderInputFiller::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { Remove(vehicle); }
void RiderInputFiller::OnWorldSet(KIV::CWorld* world) { m_pWorld = reinterpret_cast<CGameWorld*>(world); }
void RiderInputFiller::OnWorldCleared() { m_pWorld = nullptr; }
void RiderInputFiller::OnRaceSet(CAbsRace* race) { m_pRace = race; }

// A vehicle without physics, without a "Driver" child or without a rider input for it gets no
// entry, so Fill can use both pointers of an entry untested. The sender has to be the graphics
// manager that holds the child's entry.
void RiderInputFiller::Add(CZL_BaseVehicle* vehicle, const void* set) {
  if (vehicle == nullptr || set == nullptr || vehicle->GetPhysicsComponent() == nullptr) return;
  GCLib::GraphicComponentInterface* component = vehicle->GetComponentSlot0();
  GCLib::GraphicComponentInterface* sub = component != nullptr ? component->FindChildByRole(kDriverRole) : nullptr;
  if (sub == nullptr) return;
  auto* modules = static_cast<CZL_GraphicsManager*>(const_cast<void*>(set));
  CZL_GraphicsManager::ComponentEntry* found = modules->FindEntry(sub);
  // The class id is what justifies the static_cast below; an input of another class is turned away
  // here.
  if (found == nullptr || found->input == nullptr || found->input->GetClassId() != GCLib::RiderBehaviourInput::kClassId) return;
  Entry entry;
  entry.vehicle = vehicle;
  entry.input = static_cast<GCLib::RiderBehaviourInput*>(found->input);
  m_Entries.PushBack(entry);
}

void RiderInputFiller::Remove(CZL_BaseVehicle* vehicle) {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].vehicle != vehicle) continue;
    // The last entry fills the gap, so the order is not kept: removing A from A, B, C leaves C, B.
    m_Entries[i] = m_Entries[m_Entries.Count() - 1];
    m_Entries.PopBack();
    return;
  }
}

void RiderInputFiller::Update(float, float) {
  m_bStarted = true;
  for (Entry& entry : m_Entries) {
    // The player index serves as the number of the vehicle's own view; without a configuration
    // view 0 is taken.
    const int view = entry.vehicle->GetConfig() != nullptr ? entry.vehicle->GetConfig()->PlayerIndex : 0;
    Fill(entry, view);
  }
}

void RiderInputFiller::Fill(Entry& entry, int viewIndex) const {
  CZL_BaseVehicle& vehicle = *entry.vehicle;
  GCLib::RiderBehaviourInput& input = *entry.input;
  CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  // This comes ahead of the physics test, so the environment stays current even for a vehicle that
  // has lost its physics. The rest of its input then keeps the values of the last fill.
  if (m_pWorld != nullptr) {
    input.m_pWorldEnvironment = &m_pWorld->GetEnvironmentRecord();
    input.m_iWorldCounter = m_pWorld->GetEnvironmentCounter();
  }
  if (physics == nullptr) return;
  const CAbsVehicleResults* results = vehicle.GetPlayResults();
  const bool disconnected = results != nullptr && results->bDisconnected;

  // Visibility: a vehicle's own rider is hidden in its own view unless it is active.
  input.m_bOwnerActive = vehicle.IsActive && !disconnected;
  // The view count is cut to the size of the m_bHide array, which both loops below index.
  const int views = std::min(input.m_iViewCount, int(GCLib::BehaviourInput::kMaxViews));
  if (input.m_uiFreeze == 0) {
    for (int i = 0; i < views; ++i) {
      // A disconnected or invisible vehicle hides its rider in all views. An inactive but visible
      // one with view index 1 hides it in view 1 and shows it in view 0.
      input.m_bHide[i] = !(!disconnected && vehicle.IsVisible && (vehicle.IsActive || i != viewIndex));
    }
  }

  // The input handler's values.
  auto* handler =
      KIV::CachedDynamicCast<Physics::BikeInputHandler>(physics->FindElementById(kInputHandlerId));
  input.m_iTrickRequest = 0;
  if (handler != nullptr) {
    input.m_fSteerInput = handler->m_originalSteer;
    const float limit = handler->m_baseLeanLimit;
    // The lean becomes a share of the limit, from -1 to 1: a lean of -1.0 with a limit of 0.8 is
    // cut to -0.8 and gives -1. A limit of 0 gives 0 instead of a division by zero.
    input.m_fLean = limit != 0.0f ? std::clamp(handler->m_currentLean, -limit, limit) / limit : 0.0f;
    input.m_bAirborne = handler->m_isAirborne;
    if (handler->GetActions() != nullptr) input.m_fThrottle = handler->GetActions()->Throttle;
    if (handler->GetSituation() != nullptr) input.m_bBurnout = handler->GetSituation()->IsDoingBurnout;
  }
  input.m_fWheelRaise = physics->m_fWheelRaise;
  input.m_fBikeSpeed = physics->m_fSpeed;
  input.m_fRearBrake = physics->m_fRearBrake;
  input.m_fFrontBrake = physics->m_fFrontBrake;
  input.m_fClutch = physics->GetEngine().m_sData.clutch;
  input.m_iGear = physics->GetEngine().m_sData.iGear;
  input.m_bPushedBack = physics->m_isBeingPushedBack;
  input.m_bSet = true;

  // The rider's values.
  Physics::Rider* rider = physics->Rider;
  if (rider != nullptr) {
    input.m_bFallen = rider->IsFallen();
    input.m_Velocity[0] = rider->m_speed.x;
    input.m_Velocity[1] = rider->m_speed.y;
    input.m_Velocity[2] = rider->m_speed.z;
    input.m_fRiderPosition = rider->m_riderPosition;
    input.m_fRiderWeight = rider->m_riderWeight;
    input.m_fTuck = rider->m_tuckedIn;
    const auto* properties = KIV::CachedDynamicCast<const Physics::Rider::Properties>(rider->GetProperties());
    // A delay of 0 lets the ragdoll start at once; otherwise the fall must have lasted longer than
    // the delay, so with 0.5 a fall time of 0.5 is still too short.
    const bool ragdoll = properties != nullptr && properties->EnableRagdoll &&
                         (properties->RagdollActivationDelay == 0.0f || rider->m_fallTime > properties->RagdollActivationDelay);
    const bool hidden = rider->m_ragdollSuppressed;
    // True whenever no ragdoll is to run: it is suppressed, not enabled, or its delay has not
    // passed.
    input.m_bFallOver = !(!hidden && ragdoll);
    // This must follow the visibility loop above, which would overwrite it. It can hide the rider
    // but not show it again.
    if (input.m_uiFreeze == 0 && hidden) {
      for (int i = 0; i < views; ++i) input.m_bHide[i] = true;
    }
    if (!input.m_bFallen) {
      input.SetPhysicsMatrix(rider->m_transformation, 0);
      input.m_fFallTime = 0.0f;
      input.m_uiFallKind = KIV::kEmptyNameHash64;
      const auto* ze = KIV::CachedDynamicCast<const Physics::ZERider::Properties>(properties);
      // Riders whose properties are not those of a ZERider use a threshold of 5000.
      input.m_iWobbleType = rider->GetReactionCode(ze != nullptr ? ze->BumpForceTrigger : 5000.0f);
    } else {
      // While the ragdoll drives the rider, the physics rider follows the animated body (only once
      // one runs: without the animation kit the physics fall goes on).
      if (ragdoll && rider->m_ragdollDriven) {
        rider->m_transformation = input.m_PhysicsMatrix;
      } else {
        input.SetPhysicsMatrix(rider->m_transformation, 0);
      }
      input.m_fFallTime = rider->GetDropTime();
      input.m_uiFallKind = Physics::Rider::GetFallId(rider->m_fallKind).ToUInt64();
      input.m_iWobbleType = 0;
    }
    // In the air the rider's height, taken from the translation row of the matrix, decides: above
    // ground at 2.0 a height of 2.05 counts as near, 2.2 does not.
    input.m_bNearGround = !rider->IsOnGround() ? rider->m_transformation.m[3][1] < rider->GetGroundHeight() + 0.1f : true;
    // On the track: no "TrackTerrains" group to tell, no ground under the rider, or ground of one of
    // the group's materials.
    const CollisionLib::MaterialGroup* track = CollisionLib::MaterialsCatalog::GetInstance()->FindGroup(kTrackTerrainsId);
    const CollisionLib::TerrainFollower* ground = rider->GetTerrainFollower();
    const CollisionLib::Material* material = ground != nullptr ? ground->GetMaterial() : nullptr;
    // Each material has a bit and the group a mask of its members: bit 4 against members 6 gives
    // 4, so the rider is on the track. Ground whose material is unknown counts as off the track
    // when the group exists.
    input.m_iOnTrack = track == nullptr || ground == nullptr || (material != nullptr && (material->bit & track->members) != 0) ? 1 : 0;
  } else {
    // With no rider the input gets neutral values, so a fall or a speed from an earlier frame does
    // not live on.
    input.m_bFallen = false;
    input.m_iOnTrack = 0;
    input.m_Velocity[0] = input.m_Velocity[1] = input.m_Velocity[2] = 0.0f;
    input.SetPhysicsMatrix(KIV::GMatrix::IDENTITY, 0);
    input.m_uiFallKind = KIV::kEmptyNameHash64;
    input.m_iWobbleType = 0;
    input.m_bNearGround = false;
  }

  // The entry remembers the last flag, which is why Fill takes it by a reference it can write
  // through. It starts as false, so a flag that is clear from the beginning triggers nothing.
  FollowPhysicsObjectFlag(*physics, entry.lastPhysicsFlag, input);

  // The AI's requests to put a leg or a foot out before a turn.
  if (const auto* ai = KIV::CachedDynamicCast<const CZL_AIComponent>(vehicle.GetAIComponent())) {
    input.m_fLegOut = ai->m_fPreTurnLegOutAmount;
    input.m_fFootOut = ai->m_fPreTurnFootOutAmount;
  }
  // The podium: the first three finishers know their place.
  input.m_iFinishPlace = 0;
  // Positions count from 0 and places from 1: iPos 0 becomes place 1, iPos 2 place 3, and 0 is
  // left to mean no podium place.
  if ((physics->m_uiFlags & 0x100) != 0 && results != nullptr && results->bFinish && results->m_bFinishedOnTrack &&
      results->iPos >= 0 && results->iPos < 3) {
    input.m_iFinishPlace = results->iPos + 1;
  }
  input.m_bEndOfGrid = false;
  input.m_uiSpareId = KIV::kEmptyNameHash64;
  input.m_iCounter = 0;

  // Slide: the sine of the angle between the bike's travel and its right axis.
  input.m_fSlideAngle = 0.0f;
  if (physics->m_fSpeed > 1.0f) {
    const KIV::GVector3& v = physics->m_reference.m_linearVelocity;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f) {
      const KIV::GMatrix& pose = physics->m_reference.m_pose;
      // Row 0 of the pose is taken as the right axis and has to be of unit length. A velocity of
      // (3, 0, 4) with the axis (1, 0, 0) gives 3 / 5 = 0.6, an angle of about 0.64 radians;
      // travel straight ahead gives 0.
      const float s = (v.x * pose.m[0][0] + v.y * pose.m[0][1] + v.z * pose.m[0][2]) / length;
      // Rounding can push the quotient just past 1, where asin returns NaN, so values near the
      // ends are set to a quarter turn directly.
      input.m_fSlideAngle = s < -0.9999f ? -1.5707964f : (s > 0.9999f ? 1.5707964f : std::asin(s));
    }
  }
}

}  // namespace GraphicModule
