/*
 * Collects a vehicle's physics, damage and race state and writes it into the vehicle's sound
 * input. Observer callbacks gather events between frames, such as the strongest collision and the
 * stretch of loose body parts, and Update delivers them when the input has raised the matching
 * request flag. Positions and directions pass through a listener space chosen once per frame,
 * which the wheel fillers share. A bike or car filler, picked from the wheel count, writes the
 * wheel records. Start rebuilds the subscriptions and cached values, and must run before Update
 * has a turbo range or body parts to work with.
 */
#include "vehicle/sound/SoundInputProvider.h"

#include "collidables/GrassManager.h"

#include <algorithm>
#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"
#include "screens/common/CommonHelpers.h"
#include "physics/data/Terrain.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TurboCharger.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/NumericRoutines.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/sound/CodriverVoiceInputProvider.h"
#include "vehicle/sound/VehicleSoundServices.h"
#include "kiv/core/CachedCast.h"

using VehicleSoundServices::ISoundAccess;

namespace VehicleSoundServices {

// Writes world points and directions in a listener's space; asked once whether that space is the
// world's, where the values are written as they are.
class SoundListenerSpace {
 public:
  // Without sound access the space counts as unmapped, which is what lets Store use m_sound
  // without a null test.
  explicit SoundListenerSpace(int listener)
      : m_sound(VehicleSoundServices::GetSoundAccess()),
        m_listener(listener),
        m_mapped(m_sound != nullptr && !m_sound->IsWorldSpace(listener)) {}

  // Takes the value as its own copy, so the caller may pass the same array as source and as out.
  // The out array must have room for three floats, and direction tells the mapping to treat the
  // value as a direction instead of a point.
  void Store(KIV::GVector3 value, bool direction, float* out) const {
    if (m_mapped) m_sound->MapToListener(m_listener, value, direction);
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
  }

 private:
  ISoundAccess* m_sound;
  int m_listener;
  bool m_mapped;
};

}  // namespace VehicleSoundServices

using VehicleSoundServices::SoundListenerSpace;

namespace {

// The damage parts the engine sound asks about every frame, named once.
const CObjectId kDamagedGearSelector("Damaged Gear Selector");
const CObjectId kSnappedPiston("Snapped Piston");

constexpr const char* kBodyPartNames[SoundInputProvider::kMaxBodyParts] = {
    "DUMMY_F_BUMPER", "DUMMY_R_BUMPER", "DUMMY_L_DOOR", "DUMMY_R_DOOR", "DUMMY_BONNET", "DUMMY_BOOT"};

// The event flags of the sound input (its request indices).
enum EEventFlag { kFlagCollision = 0, kFlagWiper = 3, kFlagBackfire = 4, kFlagTurbo = 5, kFlagGear = 6, kFlagRattle = 7 };

CZL_PhysicsComponent* PhysicsOf(CZL_BaseVehicle* vehicle) {
  return vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
}

IVehicleSoundInput* InputOf(CZL_BaseVehicle* vehicle) {
  ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  return vehicle != nullptr && sound != nullptr ? sound->GetSoundInput(*vehicle) : nullptr;
}

// The record is blanked first, so a null material or an index of 64 and up leaves a default
// surface and not the previous one. Indices 0 to 63 are accepted.
void SetSurface(SoundSurfaceRecord& surface, const CollisionLib::Material* material) {
  surface = SoundSurfaceRecord();
  if (material == nullptr || material->index >= 64) return;
  surface.id = material->id;
  surface.kind = static_cast<KIV::int32>(material->index);
}

// The wheel's groups: the mask of every group holding its material; the group named is the last of
// them (the wheel sound groups are loaded after the collision ones).
// Returns the last group holding the material (null for none); mask gets every such group's bit.
const CollisionLib::MaterialGroup* GroupsOf(const CollisionLib::Material* material, KIV::uint64& mask) {
  mask = 0;
  const CollisionLib::MaterialGroup* last = nullptr;
  if (material == nullptr) return nullptr;
  const auto& groups = CollisionLib::MaterialsCatalog::GetInstance()->GetGroups();
  for (int g = 0; g < groups.Count(); ++g) {
    // A material is one bit and a group's members are a mask of such bits. For bit 2 and groups
    // with members 3, 4 and 6, the first and third match: both their bits enter the mask and the
    // third group is returned.
    if ((groups[g].members & material->bit) == 0) continue;
    mask |= groups[g].bit;
    last = &groups[g];
  }
  return last;
}

void SetWheelGroup(SoundWheelStatus& record, const CollisionLib::Material* material, SoundWheelGroups& groups) {
  const CollisionLib::MaterialGroup* group = groups.Of(material, record.groupMask);
  record.groupId = group != nullptr ? group->id : CObjectId();
  // 64 marks a wheel without a group. The group mask was already written by the call above, which
  // takes it by reference.
  record.groupIndex = group != nullptr ? static_cast<KIV::int32>(group->index) : 64;
}

// The wheel's fields every filler writes: position, ground distance and wet percentage.
void FillWheelCommon(SoundWheelStatus& record, const Physics::Wheel& wheel, const SoundListenerSpace& space) {
  float position[3];
  space.Store(wheel.m_vPos, false, position);
  record.position = {position[0], position[1], position[2]};
  record.distanceFromLand = wheel.m_groundDistance;
  record.wetPercentage = wheel.m_sContact.m_wetPercentage;
}

const CollisionLib::Material* WheelMaterial(const Physics::Wheel& wheel) {
  return wheel.m_terrain != nullptr ? &wheel.m_terrain->material : nullptr;
}

}  // namespace

// ---- wheel fillers

const CollisionLib::MaterialGroup* SoundWheelGroups::Of(const CollisionLib::Material* material, KIV::uint64& mask) {
  const KIV::uint32 revision = CollisionLib::MaterialsCatalog::GetGroupsRevision();
  if (material == nullptr || !m_known || material->bit != m_bit || revision != m_revision) Renew(material, revision);
  mask = m_mask;
  return m_last;
}

// Out of line, so that the check of the kept groups is small enough to go inline into the fillers.
__attribute__((noinline)) void SoundWheelGroups::Renew(const CollisionLib::Material* material, KIV::uint32 revision) {
  m_last = GroupsOf(material, m_mask);
  // A null material is not remembered as known, so its bit of 0 cannot pass for a real one.
  m_known = material != nullptr;
  m_bit = material != nullptr ? material->bit : 0;
  m_revision = revision;
}

void WheelsSoundFillInputBike::Fill(IVehicleSoundInput& input, CZL_PhysicsComponent& physics,
                                    const SoundListenerSpace& space) {
  // The smaller of the two counts bounds the loop, so neither the kept groups nor the physics
  // wheels are indexed past their end.
  const int wheels = std::min<int>(m_wheelCount, static_cast<int>(physics.GetNumWheels()));
  // One record is reused for all wheels; fields not written in this loop go out with the value
  // they already had.
  for (int i = 0; i < wheels; ++i) {
    const Physics::Wheel& wheel = *physics.GetWheel(static_cast<KIV::uint32>(i));
    SetWheelGroup(m_record, WheelMaterial(wheel), m_groups[i]);
    m_record.input = i == 0 ? 0.0f : wheel.m_fSlip;  // the front wheel never slides audibly
    FillWheelCommon(m_record, wheel, space);
    input.SetWheelStatus(i, m_record);
  }
  input.SetWheelsFlag(false);
}

// The two terrain masks are read once, here, so the groups must be in the catalogue before the
// filler is built. The wheel count is capped at 8.
WheelsSoundFillInputCar::WheelsSoundFillInputCar(int wheelCount) : m_wheelCount(std::min(wheelCount, 8)) {
  const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  if (const CollisionLib::MaterialGroup* stony = catalog->FindGroup(CObjectId("RollStonyTerrains"))) m_stonyMask = stony->members;
  if (const CollisionLib::MaterialGroup* grass = catalog->FindGroup(CObjectId("RollGrassTerrains"))) m_grassMask = grass->members;
}

// Its index is kept rather than the record: a record is never removed nor renamed, so the one at the
// index is the ford's as long as it carries the ford's identifier, in this catalogue or a new one.
const CollisionLib::Material* WheelsSoundFillInputCar::Ford() {
  static const CObjectId s_ford("R_Ford");
  const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  const auto& materials = catalog->GetMaterials();
  if (m_fordIndex >= 0 && m_fordIndex < materials.Count() && materials[m_fordIndex].id == s_ford) {
    return &materials[m_fordIndex];
  }
  const CollisionLib::Material* ford = catalog->FindMaterial(s_ford);
  // Subtracting the start of the array turns the pointer into an index, which holds because the
  // material lives in that array. If there is no ford, -1 makes the next call search again.
  m_fordIndex = ford != nullptr ? static_cast<int>(ford - materials.begin()) : -1;
  return ford;
}

// Wheels in water are given the ford's material instead of the terrain's, so their groups and roll
// flags follow the ford. If the catalogue has no ford, they are treated as having no material.
void WheelsSoundFillInputCar::Fill(IVehicleSoundInput& input, CZL_PhysicsComponent& physics,
                                   const SoundListenerSpace& space) {
  const CollisionLib::Material* ford = Ford();
  const int wheels = std::min<int>(m_wheelCount, static_cast<int>(physics.GetNumWheels()));
  for (int i = 0; i < wheels; ++i) {
    const Physics::Wheel& wheel = *physics.GetWheel(static_cast<KIV::uint32>(i));
    const CollisionLib::Material* material = nullptr;
    if (wheel.m_sContact.m_waterHeight > 0.0f) {
      material = ford;
      // One splash per entry into the water, and only at speed.
      if (m_dry[i] && physics.m_fSpeed > kSplashSpeed) {
        // A wheel that enters slowly keeps its dry mark, so its splash can still come later in the
        // same water once the speed passes kSplashSpeed.
        m_dry[i] = false;
        m_record.splash = true;
      }
    } else {
      m_record.splash = false;
      // Leaving the water arms the wheel for its next splash.
      m_dry[i] = true;
      material = WheelMaterial(wheel);
    }
    SetWheelGroup(m_record, material, m_groups[i]);
    // Without a material the bit is 0, which matches no mask, so both roll flags come out false.
    const KIV::uint64 bit = material != nullptr ? material->bit : 0;
    m_record.rollStonyTerrain = (bit & m_stonyMask) != 0;
    m_record.rollGrassTerrain = (bit & m_grassMask) != 0;
    m_record.input = wheel.m_fSlip;
    FillWheelCommon(m_record, wheel, space);
    input.SetWheelStatus(i, m_record);
  }
  input.SetWheelsFlag(false);
}

// ---- damage and backfire observers

void SoundInputCollisionObserver::OnGlassBroken(const int& code) {
  if (m_input == nullptr || !m_input->IsRequested(1)) return;
  static constexpr KIV::int32 kKinds[6] = {0, 5, 1, 4, 2, 3};
  // The table maps part codes to sound kinds: code 3 gives 4 and code 5 gives 3. Codes outside 1
  // to 5 give 0, which also keeps the index inside the table.
  m_input->SetDamageEvent({code >= 1 && code <= 5 ? kKinds[code] : 0, true}, 0);
  m_input->SetRequest(1, false);
}

void SoundInputCollisionObserver::OnLightBroken(const int& code) {
  if (m_input == nullptr || !m_input->IsRequested(2)) return;
  // The codes 1, 2 and 4 become the kinds 1, 2 and 3; others, 3 included, become 0.
  const KIV::int32 kind = code == 1 ? 1 : code == 2 ? 2 : code == 4 ? 3 : 0;
  m_input->SetDamageEvent({kind, true}, 1);
  m_input->SetRequest(2, false);
}

// ---- provider

SoundInputProvider::SoundInputProvider(CZL_BaseVehicle* vehicle, int wheelCount)
    : m_vehicle(vehicle),
      m_wheelCount(wheelCount),
      m_collisionSubscription(this),
      m_grassSubscription(this),
      m_gearSubscription(this),
      m_lifecycleSubscription(this) {
  if (wheelCount == 2) {
    m_filler = std::make_unique<WheelsSoundFillInputBike>(wheelCount);
  } else {
    m_filler = std::make_unique<WheelsSoundFillInputCar>(wheelCount);
  }
  ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  IVehicleSoundInput* input = InputOf(vehicle);
  // A non-null input implies a non-null vehicle, because InputOf returns null without one, so the
  // vehicle can be dereferenced here.
  if (input != nullptr && dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()) != nullptr) {
    m_damageObserver.SetInput(input);
    m_hasDamageObserver = true;
  }
  if (vehicle != nullptr && sound != nullptr && sound->HasFeature(*vehicle, ISoundAccess::kCodriverVoices)) {
    m_codriver = std::make_unique<CodriverVoiceInputProvider>(vehicle);
  }
  // The gear-grinding generator: the clock (the fixed clock under a fixed step, so runs repeat).
  m_random = static_cast<KIV::int32>(static_cast<KIV::uint32>(GetTimeMicroseconds()));
  if (m_random == 0) m_random = 1;
}

SoundInputProvider::~SoundInputProvider() {
  // Every publisher is left before the members its callbacks write are destroyed.
  m_collisionSubscription.UnsubscribeAll();
  m_grassSubscription.UnsubscribeAll();
  m_gearSubscription.UnsubscribeAll();
  m_lifecycleSubscription.UnsubscribeAll();
  m_backfireSubscription.UnsubscribeAll();
  m_damageSubscription.UnsubscribeAll();
}

void SoundInputProvider::Start() {
  // Bound once for the object's lifetime, unlike the subscriptions below, which are dropped and
  // made again on each start. If no damage component is found, the next start tries again.
  if (m_hasDamageObserver && !m_damageBound) {
    if (auto* damage = dynamic_cast<DamageComponent*>(m_vehicle->GetDamageComponent())) {
      m_damageSubscription.Subscribe(&damage->GetPublisher());
      m_damageBound = true;
    }
  }
  m_pending = false;
  m_collision = SoundCollisionRecord();
  ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  CZL_PhysicsComponent* physics = PhysicsOf(m_vehicle);
  const bool rattle = sound != nullptr && m_vehicle != nullptr && sound->HasFeature(*m_vehicle, ISoundAccess::kRattle);
  // Dropped before physics is looked at, so a restart without physics does not keep listening to
  // an earlier one, and a restart with it does not subscribe twice.
  m_collisionSubscription.UnsubscribeAll();
  m_grassSubscription.UnsubscribeAll();
  m_gearSubscription.UnsubscribeAll();
  m_lifecycleSubscription.UnsubscribeAll();
  m_backfireSubscription.UnsubscribeAll();
  m_backfire.pending = false;
  if (m_vehicle != nullptr) {
    if (PhysicsAnimators::GrassManager* grass = m_vehicle->GetGrassManager()) {
      m_grassSubscription.Subscribe(&grass->GetCollisionPublisher());
    }
  }
  // Stays 0 without a turbocharger, and FillTurbo then does nothing.
  m_turboRange = 0.0f;
  if (physics != nullptr) {
    physics->SubscribeCollisionsObserver(m_collisionSubscription);
    m_gearSubscription.Subscribe(&physics->GetEngine().GetGearboxPublisher());
    if (rattle) physics->SubscribeLifecycleObserver(m_lifecycleSubscription);
    if (sound != nullptr && m_vehicle != nullptr && sound->HasFeature(*m_vehicle, ISoundAccess::kBackfireSounds)) {
      physics->SubscribeExhaustObserver(m_backfireSubscription);
    }
    if (const Physics::TurboCharger* turbo = physics->GetEngine().m_turboCharger) m_turboRange = turbo->m_fullBoostPressure;
  }
  if (sound != nullptr && m_vehicle != nullptr && InputOf(m_vehicle) != nullptr) {
    m_throttle = 0.0f;
    m_throttleChange = 0.0f;
    if (physics != nullptr && physics->GetEngine().m_psProperties != nullptr) {
      const Physics::Engine& engine = physics->GetEngine();
      const Physics::Engine::Properties& p = *engine.m_psProperties;
      // The last limit is the negative torque at released throttle: a release throttle of 0.2 and
      // a maximum torque of 300 give -60.
      const float limits[4] = {p.fRpmLimiter, p.fRpmIdle, p.fMaxTorque, -engine.GetReleaseThrottle() * p.fMaxTorque};
      InputOf(m_vehicle)->SetEngineLimits(limits);
    }
    // Started after the limits have been handed over, so they are in the input by then.
    sound->StartEngineSound(*m_vehicle);
  }
  if (m_codriver) m_codriver->Start();
  if (m_filler) m_filler->Start();
  m_bodyPartCount = 0;
  if (rattle && physics != nullptr) {
    for (const char* name : kBodyPartNames) {
      // Parts the vehicle lacks are skipped, so the found ones fill the array from 0 without gaps.
      // The pointers are borrowed from physics and looked up again on the next start.
      if (Physics::DetachablePart* part = physics->FindDetachablePart(CObjectId(name))) m_bodyParts[m_bodyPartCount++] = part;
    }
  }
  m_rattle = 0.0f;
}

void SoundInputProvider::OnCollision(const Physics::CollisionInfo& collision) {
  // The strongest of the frame; a tie goes to the later one.
  if (m_pending && collision.impulse < m_collision.impulse) return;
  m_collision.point[0] = collision.contactPoint.x;
  m_collision.point[1] = collision.contactPoint.y;
  m_collision.point[2] = collision.contactPoint.z;
  m_collision.velocity[0] = collision.contactVelocity.x;
  m_collision.velocity[1] = collision.contactVelocity.y;
  m_collision.velocity[2] = collision.contactVelocity.z;
  m_collision.normal[0] = collision.contactNormal.x;
  m_collision.normal[1] = collision.contactNormal.y;
  m_collision.normal[2] = collision.contactNormal.z;
  m_collision.impulse = collision.impulse;
  SetSurface(m_collision.surface, &collision.contactMaterial);
  GroupsOf(&collision.contactMaterial, m_collision.groupMask);
  m_collision.pending = 1;
  m_pending = true;
}

// Adds the largest stretch of the step, not the sum over parts. Steps pile up until Update sends
// them: steps with 0.2 and 0.3 make 0.5, so the level also grows with the number of steps between
// requests.
void SoundInputProvider::OnStepped() {
  float largest = 0.0f;
  for (int i = 0; i < m_bodyPartCount; ++i) largest = std::max(largest, m_bodyParts[i]->GetStretch());
  m_rattle += largest;
}

float SoundInputProvider::PartDamage(const CObjectId& part) const {
  // Asked every step: the cast is remembered for the component's type.
  const auto* damage =
      m_vehicle != nullptr ? KIV::CachedDynamicCast<const DamageComponent>(m_vehicle->GetDamageComponent()) : nullptr;
  // A vehicle without a damage component counts as undamaged.
  return damage != nullptr ? damage->GetPartDamage(part) : 0.0f;
}

// Advances the generator's state in place. The factor keeps the result below 1 even if Ran0 gives
// 1.
float SoundInputProvider::NextRandom() { return Ran0(&m_random) * 0.9999f; }

void SoundInputProvider::Update(float elapsed) {
  ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  IVehicleSoundInput* input = InputOf(m_vehicle);
  // Returning here consumes nothing, so a collision or rattle gathered before or during a pause is
  // still held for the next update that gets through.
  if (sound == nullptr || sound->IsSoundPaused() || input == nullptr) return;
  // The features are read once: nothing the frame's filling calls changes the sound component.
  const KIV::uint32 features = sound->GetFeatures(*m_vehicle);
  CZL_PhysicsComponent* physics = PhysicsOf(m_vehicle);
  if (physics != nullptr) {
    // Status: the low-byte flags and whether the vehicle has left the world.
    const KIV::uint16 f = physics->m_uiFlags;
    bool status[5] = {(f & 0x1) != 0, (f & 0x2) != 0, (f & 0x8) != 0, !physics->IsInWorld(), (f & 0x100) != 0};
    // Outside the world the input gets the status flags and nothing else; the co-driver update and
    // the rattle are skipped too.
    if (!physics->IsInWorld()) {
      input->SetVehicleFlags(status);
      return;
    }
    const KIV::GMatrix& pose = physics->m_reference.m_pose;
    // The previous listener is passed in and replaced by the one found, so the choice carries over
    // from frame to frame.
    m_listener = sound->FindListener(*m_vehicle, physics->m_reference.m_position, m_listener);
    const SoundListenerSpace space(m_listener);
    if (input->IsRequested(kFlagCollision)) {
      if (m_pending) {
        // A real impulse answers the request. Without one, the squared contact speed stands in as
        // strength, 25 for a velocity of (3, 0, 4), and the request stays up so that a later
        // collision with an impulse can still be sent.
        if (m_collision.impulse > 0.0f) {
          input->SetRequest(kFlagCollision, false);
        } else {
          const float* v = m_collision.velocity;
          m_collision.impulse = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        }
        // The mapping works on a copy. The point is mapped as a position, the velocity and normal
        // as directions.
        SoundCollisionRecord record = m_collision;
        space.Store({record.point[0], record.point[1], record.point[2]}, false, record.point);
        space.Store({record.velocity[0], record.velocity[1], record.velocity[2]}, true, record.velocity);
        space.Store({record.normal[0], record.normal[1], record.normal[2]}, true, record.normal);
        input->SetCollisionCount(1);
        input->SetCollision(0, record);
      } else {
        input->SetCollisionCount(0);
      }
      // Done inside the request test, so a collision is not discarded before the input has asked
      // for one.
      m_pending = false;
      m_collision.pending = 0;
      m_collision.impulse = 0.0f;
    }
    // Layout: speed at 0, velocity from 1, position from 4, then the pose rows 2, 1 and 0 from 7,
    // 10 and 13. The factor turns m/s into km/h, so 10 becomes 36.
    float motion[16] = {};
    motion[0] = physics->m_fSpeed * 3.6f;
    space.Store(physics->m_reference.m_linearVelocity, true, motion + 1);
    space.Store(physics->m_reference.m_position, false, motion + 4);
    space.Store({pose.m[2][0], pose.m[2][1], pose.m[2][2]}, true, motion + 7);
    space.Store({pose.m[1][0], pose.m[1][1], pose.m[1][2]}, true, motion + 10);
    space.Store({pose.m[0][0], pose.m[0][1], pose.m[0][2]}, true, motion + 13);
    input->SetMotion(motion);
    input->SetVehicleFlags(status);
    if (input->IsRequested(kFlagWiper)) input->SetWiperState(0);
    // Must come before FillTurbo, which reads the throttle change worked out here.
    FillEngine(*input, *physics, features);
    if (ISoundAccess::Has(features, ISoundAccess::kTurboSounds)) FillTurbo(*input, *physics);
    if (m_filler) m_filler->Fill(*input, *physics, space);
    if (ISoundAccess::Has(features, ISoundAccess::kAuxiliaryLevel)) input->SetWind(0.0f);
  }
  if (ISoundAccess::Has(features, ISoundAccess::kHighlighted)) {
    if (ISoundAccess::Has(features, ISoundAccess::kRaceState)) {
      // Read, changed and written back, so the context fields not set here keep their values.
      SoundContextRecord context = input->GetContext();
      const CAbsRace* race = GetCurrentRace();
      context.e = race != nullptr && race->RaceStarted ? 1 : 0;
      context.f = 2;
      context.g = 0;
      input->SetContext(context);
    }
    // Advances just for vehicles with the highlighted feature, and after the pause and world
    // checks above, so the voice timers stand still otherwise.
    if (m_codriver) m_codriver->Update(elapsed);
  }
  if (ISoundAccess::Has(features, ISoundAccess::kRattle) && input->IsRequested(kFlagRattle)) {
    // The sum can exceed 1 after several steps and is cut to 1 here. It is cleared just when sent,
    // so stretch gathered while nothing was requested is not lost.
    const float level = std::clamp(m_rattle, 0.0f, 1.0f);
    input->SetIntensity(&level);
    m_rattle = 0.0f;
    input->SetRequest(kFlagRattle, false);
  }
}

void SoundInputProvider::FillEngine(IVehicleSoundInput& input, CZL_PhysicsComponent& physics, KIV::uint32 features) {
  // Used without a null test, because Update returns before calling this when there is no sound
  // access.
  ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  Physics::Engine& engine = physics.GetEngine();
  const float limiter = engine.m_psProperties != nullptr ? engine.m_psProperties->fRpmLimiter : 0.0f;
  // Starts from the input's current state, so fields left untouched below, such as a gear event
  // that was not requested, keep their last value.
  SoundEngineState state = input.GetEngineState();
  const float rpm = engine.m_sData.fRps * kRpsToRpm;
  const float withOffset = rpm + sound->GetRpmOffset(*m_vehicle);
  // An offset that would pass the limiter is dropped whole, not cut to fit: with a limiter of
  // 7000, 6900 plus 200 falls back to 6900.
  state.rpm = withOffset > limiter ? rpm : withOffset;
  state.torque = engine.m_sData.fTorque;
  // Taken before the stored throttle is overwritten, otherwise it would be 0 every frame. Going
  // from 0.8 to 0.3 gives -0.5, which FillTurbo reads as a release.
  m_throttleChange = engine.m_fThrottle - m_throttle;
  m_throttle = engine.m_fThrottle;
  state.throttle = engine.m_fThrottle;
  state.clutch = engine.m_sData.clutch;
  state.load = std::clamp(std::fabs(engine.m_loadPercentage), 0.0f, 1.0f);
  state.gear = engine.GetGear();
  float entry[2] = {0.0f, 0.0f};
  if (sound->GetGearChangeEntry(*m_vehicle, state.gear, entry)) {
    // The two values of the entry are stored in swapped order. If no entry is found, the band
    // keeps its previous values.
    state.gearBand[0] = entry[1];
    state.gearBand[1] = entry[0];
  }
  if (input.IsRequested(kFlagGear)) {
    // A gear change waits in m_gearChanged until the input asks, and it wins over grinding.
    if (m_gearChanged) {
      m_gearChanged = false;
      input.SetRequest(kFlagGear, false);
      state.gearEvent = 1;
    } else if (PartDamage(kDamagedGearSelector) > 0.5f && NextRandom() > 0.7f) {
      state.gearEvent = 2;
    } else {
      state.gearEvent = 0;
    }
  }
  if (!ISoundAccess::Has(features, ISoundAccess::kBackfireSounds)) {
    state.backfire = false;
  } else if (input.IsRequested(kFlagBackfire)) {
    // Taken just under a request, and the request is lowered only if there was a backfire, so it
    // stays open until one comes.
    state.backfire = m_backfire.Take();
    if (state.backfire) input.SetRequest(kFlagBackfire, false);
  }
  state.antiLag = ISoundAccess::Has(features, ISoundAccess::kAntiLag) ? engine.m_antiLagIntervention : 0.0f;
  state.damagedEngine = 0.0f;
  // The limiter test guards the division below.
  if (ISoundAccess::Has(features, ISoundAccess::kDamagedEngineSound) && PartDamage(kSnappedPiston) > 0.9f &&
      limiter > 0.0f) {
    // Follows the rpm sent above, offset included: 3500 of 7000 gives 0.5, while 350 would give
    // 0.05 and is raised to 0.1.
    state.damagedEngine = std::clamp(state.rpm / limiter, 0.1f, 1.0f);
  }
  input.SetEngineState(state);
}

void SoundInputProvider::FillTurbo(IVehicleSoundInput& input, CZL_PhysicsComponent& physics) {
  const Physics::TurboCharger* turbo = physics.GetEngine().m_turboCharger;
  // Written as a negation so that a NaN range is refused along with 0; the division below needs a
  // positive one.
  if (turbo == nullptr || !(m_turboRange > 0.0f)) return;
  SoundTurboEvent event = input.GetTurboEvent();
  event.boost = physics.GetEngine().m_intakeManifoldPressure / m_turboRange;
  // A release is a throttle that fell since the last frame. If it falls while nothing is requested
  // or the vehicle is too slow, the event is not kept for later.
  if (input.IsRequested(kFlagTurbo) && m_throttleChange < 0.0f && physics.m_fSpeed > kBlowOffSpeed) {
    input.SetRequest(kFlagTurbo, false);
    event.triggered = true;
    // A boost of 0.5 gives 0.75, and 0.8 would give 1.2 and is cut to 1. The boost itself is sent
    // unclamped.
    event.dumpValve = std::clamp(event.boost * 1.5f, 0.0f, 1.0f);
  } else {
    event.triggered = false;
  }
  input.SetTurboEvent(event);
}
