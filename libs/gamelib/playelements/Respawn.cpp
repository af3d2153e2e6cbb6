#include "gamelib/playelements/Respawn.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/play/flags/PenaltyFlags.h"
#include "gamelib/playelements/PlayElementAI.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/Rider.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// One line per rider put back on the track: how often the computer riders leave it.
const KIV::LogContext g_respawnLog("/GAME/RACE/RESPAWN");

// The races here keep no out-of-bounds allowance: any track margin below 0 is out of bounds.
constexpr float kOutOfBoundsDistance = 0.0f;
constexpr float kUpsideDownDegrees = 85.0f;
constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kFastForwardAfterSeconds = 2.0f;
constexpr int kFastForwardSamples = 5;

// Step counts stop at the largest count; a read count above it reads as it.
KIV::int32 CountUp(KIV::int32 count) { return count < INT32_MAX ? count + 1 : count; }
KIV::int32 ReadCount(KIV::uint32 value) { return KIV::int32(std::min<KIV::uint32>(value, INT32_MAX)); }

// A re-placed vehicle turns solid again once its body is at least this far from every other
// body that collides: near enough to touch within a step or two at racing speeds.
constexpr float kAfterRespawnClearance = 0.3f;

// A vehicle's collision body as an oriented box in the world.
struct BodyBox {
  KIV::GVector3 centre;
  KIV::GVector3 axes[3];
  float half[3] = {0.0f, 0.0f, 0.0f};
};

// False when the vehicle has no physics body or its body has no extent.
bool ReadBodyBox(const CZL_PhysicsComponent& vehicle, float grow, BodyBox& box) {
  const Physics::Object* object = vehicle.GetPhysicsObject();
  if (object == nullptr) return false;
  KIV::GVector3 lo, hi;
  object->GetLocalBounds(lo, hi);
  if (!(hi.x > lo.x && hi.y > lo.y && hi.z > lo.z)) return false;
  KIV::GVector3 position;
  KIV::GQuaternion rotation;
  object->GetTransform(position, rotation);
  KIV::GMatrix matrix;
  rotation.ToMatrix(matrix);
  const float mid[3] = {0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0.5f * (lo.z + hi.z)};
  const float half[3] = {0.5f * (hi.x - lo.x), 0.5f * (hi.y - lo.y), 0.5f * (hi.z - lo.z)};
  box.centre = position;
  for (int k = 0; k < 3; ++k) {
    box.axes[k] = {matrix.m[k][0], matrix.m[k][1], matrix.m[k][2]};
    box.centre = {box.centre.x + box.axes[k].x * mid[k], box.centre.y + box.axes[k].y * mid[k],
                  box.centre.z + box.axes[k].z * mid[k]};
    box.half[k] = half[k] + grow;
  }
  return true;
}

float Dot3(const KIV::GVector3& a, const KIV::GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

KIV::GVector3 Cross3(const KIV::GVector3& a, const KIV::GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Separating-axis test of two oriented boxes: the face normals of both and the cross products of
// their edges.
bool BoxesOverlap(const BodyBox& a, const BodyBox& b) {
  const KIV::GVector3 gap{b.centre.x - a.centre.x, b.centre.y - a.centre.y, b.centre.z - a.centre.z};
  const auto separated = [&](const KIV::GVector3& axis) {
    if (Dot3(axis, axis) < 1e-8f) return false;  // parallel edges: covered by the face axes
    float reach = 0.0f;
    for (int k = 0; k < 3; ++k) reach += a.half[k] * std::fabs(Dot3(a.axes[k], axis)) + b.half[k] * std::fabs(Dot3(b.axes[k], axis));
    return std::fabs(Dot3(gap, axis)) > reach;
  };
  for (int k = 0; k < 3; ++k) {
    if (separated(a.axes[k]) || separated(b.axes[k])) return false;
  }
  for (const KIV::GVector3& i : a.axes) {
    for (const KIV::GVector3& j : b.axes) {
      if (separated(Cross3(i, j))) return false;
    }
  }
  return true;
}

// Without a body to compare, a neighbour counts as near.
bool IsBodyNear(const BodyBox& own, const CZL_PhysicsComponent& other) {
  BodyBox box;
  return !ReadBodyBox(other, 0.5f * kAfterRespawnClearance, box) || BoxesOverlap(own, box);
}

// -1 unread, else the switch.
int g_fastForwardSwitch = -1;

// The QA switch of that name of section "CONFIG"; fallback outside the QA mode or without the key.
bool QASwitch(const char* key, bool outsideQA, bool absent) {
  if (!IsOfficialQAMode()) return outsideQA;
  bool value = absent;
  return QASettingsIni.GetBool("CONFIG", key, value) ? value : absent;
}
}  // namespace

const CObjectId& Respawn::Params::StaticClassID() {
  static const CObjectId s_id("RespawnParams");
  return s_id;
}

PlayElement* Respawn::Params::CreateElement() const { return MemNew<Respawn>(); }

const CObjectId& Respawn::StaticClassID() {
  static const CObjectId s_id("Respawn");
  return s_id;
}

void Respawn::ForgetFastForwardSwitchForTests() { g_fastForwardSwitch = -1; }

Respawn::Respawn() : m_CollisionSubscription(this), m_RespawnSubscription(this) {}

Respawn::~Respawn() {
  m_CollisionSubscription.UnsubscribeAll();
  m_RespawnSubscription.UnsubscribeAll();
}

void Respawn::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                   const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  m_CollisionSubscription.UnsubscribeAll();
  m_RespawnSubscription.UnsubscribeAll();
  if (m_pVehicle != nullptr) {
    m_pVehicle->SubscribeObjectObserver(m_CollisionSubscription);
    m_pVehicle->SubscribeRespawnObserver(m_RespawnSubscription);
    m_pVehicle->RespawnFromStartPosition = Config().RespawnFromStartPosition;
  }
  const CAbsRace* race = GetCurrentRace();
  m_pRaceSettings = race != nullptr ? race->GetSettings() : nullptr;
  const CZL_PlayManager* play = CZL_PlayManager::GetCurrent();
  m_bSeveralFinishLines = play != nullptr && play->m_iNOfFinishLines > 1;
}

bool Respawn::AllowVehicleCollision() const {
  return m_pRaceSettings == nullptr || m_pRaceSettings->AllowVehicleCollision;
}

// A raised black flag keeps the vehicle's collisions with riders off until it is lowered.
bool Respawn::IsBlackFlagRaised() const {
  return m_pPlayComponent != nullptr &&
         m_pPlayComponent->AnyPlayElementOf<BlackFlag>([](const BlackFlag& flag) { return flag.IsRaised(); });
}

void Respawn::Reset() {
  RespawnPressedTime = -1.0f;
  m_fSlowSinceTime = -1.0f;
  RespawnPressed_PrevFrame = false;
  m_bFastForwardNotified = false;
  m_bFastForwardUsed = false;
  m_bRespawnCollision = false;
  m_bFastForwardFirst = true;
  m_iAfterFallStepCounter = 0;
  m_fTimeInForbiddenZone = 0.0f;
  m_bAfterRespawnCheck = false;
  m_iAfterRespawnCheckSteps = 0;
  m_pPendingCause = nullptr;
  if (g_fastForwardSwitch < 0) g_fastForwardSwitch = QASwitch("ENABLE_FAST_FORWARD", false, true) ? 1 : 0;
  FastForward = g_fastForwardSwitch == 1;
  if (m_pVehicle != nullptr) m_pVehicle->SetCollisionsBetweenVehicles(AllowVehicleCollision());
}

void Respawn::Notify(int code) const {
  if (CAbsRace* race = GetCurrentRace()) race->Notify(code, 0);
}

void Respawn::RequestRespawn(int displacement) {
  FlagAI::RequestRespawn(m_pAIComponent, m_pVehicle, nullptr, displacement);
}

void Respawn::RespawnByRider(const Params& config) {
  if (IsHumanDriven()) {
    RequestRespawn(config.RespawnDisplacement);
  } else if (m_pVehicle != nullptr) {
    m_pVehicle->RespawnVehicleOnSpline(true, 0, nullptr, nullptr);
  }
}

void Respawn::Update(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  if (m_pVehicle == nullptr || m_pPlayComponent == nullptr) return;
  // In a replay the bikes go where the recording puts them: judged by the live rules they were put
  // back on the track every frame, against the recording.
  if (const CAbsRace* race = GetCurrentRace(); race != nullptr && race->Replay) return;
  const Params& config = Config();
  if (m_bRespawnCollision) {
    const CZL_BaseVehicle* owner = m_pPlayComponent->GetVehicle();
    m_pVehicle->ArmRespawnPush(owner != nullptr ? owner->GetDamageComponent() : nullptr,
                               config.RespawnDamageMultiplier);
    MarkCause("respawn trigger");
    RespawnByRider(config);
    m_bRespawnCollision = false;
  }
  // The rules share the parameters looked up once for the step.
  if (config.EnableManualRespawn) UpdateManual(config);
  if (config.EnableAutoRespawn && !m_bSeveralFinishLines) UpdateAutomatic(config, dt);
  // The fall, upside-down and after-respawn rules ask the AI component cast at Init.
  CZL_AIComponent* ai = m_pAI;
  if (config.EnableFallRespawn) UpdateFall(config, ai);
  if (config.EnableUpsideDownRespawn) UpdateUpsideDown(config, ai);
  if (config.EnableAfterRespawnCheck) UpdateAfterRespawnCheck(config, ai, vehicles, count);
  if (config.EnableRespawnBorders) UpdateRespawnBorders(config);
  m_vLastPosition = m_pVehicle->m_reference.m_position;
  m_fLastSpeed = m_pVehicle->m_fSpeed;
  m_fLastFromFinish = m_pPlayComponent->DistanceFromFinishLine;
  m_fLastRaceTime = m_pPlayComponent->RaceTime;
}

void Respawn::UpdateManual(const Params& config) {
  Physics::Vehicle::Input& input = m_pVehicle->m_sInput;
  // The race's phase can only clear a press: without one there is nothing to ask it.
  if (const CAbsRace* race = input.bRespawn != 0 ? GetCurrentRace() : nullptr) {
    const int state = race->GetOldRaceState();
    const bool waiting = state == ERaceState_BeforeSemaphore || state == ERaceState_WaitingRemotePlayers;
    if (state == ERaceState_SemaphoreCounting || (race->IsOnlineRace() && waiting)) input.bRespawn = 0;
  }
  const bool down = input.bRespawn != 0;
  const bool remote = IsRemote();
  const float now = m_pPlayComponent->RaceTime;
  if (down && !RespawnPressed_PrevFrame) RespawnPressedTime = remote ? -1.0f : now;
  if (!down) {
    if (m_fSlowSinceTime > 0.0f) Notify(kNotifyReleasedAfterCountdown);
    RespawnPressedTime = -1.0f;
    m_fSlowSinceTime = -1.0f;
    m_bFastForwardNotified = false;
  }
  const bool slow = m_pVehicle->m_fSpeed < config.SpeedMax;
  if (m_fSlowSinceTime < 0.0f && RespawnPressedTime > 0.0f && slow) {
    m_fSlowSinceTime = remote ? -1.0f : now;
    Notify(kNotifyCountdownStarted);
  }
  RespawnPressed_PrevFrame = down;
  const float held = now - RespawnPressedTime;
  if (!(RespawnPressedTime > 0.0f && held > config.PressingTime && (slow || FastForward))) {
    m_bFastForwardFirst = true;
    return;
  }
  if (!FastForward) {
    RespawnPressedTime = -1.0f;
    m_fSlowSinceTime = -1.0f;
    if (!remote) Notify(kNotifyManualRespawn);
    MarkCause("respawn button");
    RequestRespawn(config.RespawnDisplacement);
    return;
  }
  // Fast-forward (a testing aid): the held button keeps moving the bike along the track.
  if (!m_bFastForwardNotified && !remote) {
    Notify(kNotifyManualRespawn);
    m_bFastForwardNotified = true;
  }
  int skip = 0;
  if (held > kFastForwardAfterSeconds) {
    m_bFastForwardUsed = true;
    skip = kFastForwardSamples;
  }
  if (m_bFastForwardFirst || skip > 0) {
    m_pVehicle->RespawnVehicleOnSpline(true, skip, nullptr,
                                       PlayElementAI::FindSpline(m_pAIComponent, CZL_PlayComponent::GuidanceSplineId()));
  }
  m_bFastForwardFirst = false;
}

void Respawn::UpdateAutomatic(const Params& config, float dt) {
  if (m_pPlayComponent->IsOutsideTrackEdges(-kOutOfBoundsDistance)) {
    MarkCause("off the track");
    RespawnByRider(config);
    return;
  }
  bool inZone =
      m_pPlayComponent->DistanceFromFinishLine > m_pPlayComponent->StartPosDistanceFromFinish + config.RespawnForbiddenZone;
  const CZL_SampledSpline* main = m_pPlayComponent->GetMainSpline();
  // On a circuit the zone lasts until the first passage of the line after the start: a grid before
  // the line starts at lap -1, and its first lap (lap 0) lies wholly "behind" the start's measure.
  if (inZone && main != nullptr && main->Closed) {
    inZone = m_pPlayComponent->GetLap() < m_pPlayComponent->GetStartLap() + 1 && !m_bSeveralFinishLines;
  }
  const CAbsRace* race = GetCurrentRace();
  const bool ended = race != nullptr && (race->EndRace || race->EndRaceInBox);
  if (!inZone || ended) {
    m_fTimeInForbiddenZone = 0.0f;
    return;
  }
  m_fTimeInForbiddenZone += dt;
  if (QASwitch("ENABLE_RESPAWN_FORBIDDEN_ZONE", true, true) && m_fTimeInForbiddenZone >= config.MinTimeInForbiddenZone) {
    MarkCause("behind the start");
    RequestRespawn(kForbiddenZoneDisplacement);
  }
}

void Respawn::UpdateFall(const Params& config, const CZL_AIComponent* ai) {
  if (m_pVehicle->Rider == nullptr) return;
  m_iAfterFallStepCounter = IsRiderFallen() ? CountUp(m_iAfterFallStepCounter) : 0;
  const float step = PlayElementAI::GetStepLength(ai);
  if (!(step > 0.0f)) return;
  const CVehicleCfg* cfg = m_pVehicle->GetConfig();
  const bool computer = cfg != nullptr && cfg->IsAI();
  const float limit = computer ? config.RespawnWaitTimeAI : config.RespawnWaitTime;
  if (float(m_iAfterFallStepCounter) > limit / step) {
    static const char* const kFallCauses[] = {"fallen", "fallen (high side)", "fallen (collision)",
                                              "fallen (low side)", "fallen (wheelie)", "fallen (stoppie)"};
    const KIV::uint32 kind = m_pVehicle->Rider->m_fallKind;
    MarkCause(kind < std::size(kFallCauses) ? kFallCauses[kind] : "fallen");
    RequestRespawn(config.RespawnDisplacement);
  }
}

void Respawn::UpdateUpsideDown(const Params& config, CZL_AIComponent* ai) {
  if (!PlayElementAI::IsBlockedLongerThan(ai, config.RespawnUpsideDown)) return;
  PlayElementAI::ClearBlockedCounter(ai);
  // Only a blocked vehicle is measured: the tilt and the wheels off the ground decide nothing else.
  const KIV::GVector3& up = m_pVehicle->m_reference.GetAxis(1);
  const float length = up.Length();
  const float cosine = length > 0.0f ? std::clamp(up.y / length, -1.0f, 1.0f) : 1.0f;
  const float tilt = std::acos(cosine) * kDegreesPerRadian;
  KIV::uint32 airborne = 0;
  for (KIV::uint32 i = 0; i < m_pVehicle->GetNumWheels(); ++i) airborne += m_pVehicle->GetWheel(i)->m_bOnGround ? 0 : 1;
  if (std::fabs(tilt) > kUpsideDownDegrees && airborne >= 2) {
    MarkCause("upside down");
    RequestRespawn(config.RespawnDisplacement);
  }
}

// Every vehicle of the race is looked at, not only the neighbours in the standings: a lapped rider
// re-placed on the same spot as this one lies far from it in the standings, and walking them both
// turned solid inside each other.
bool Respawn::IsAnyBodyNear(const Params& config, CZL_BaseVehicle* const* vehicles, int count) const {
  const float reach = config.CollisionCheckDistance;
  const int self = VehicleIndex();
  const KIV::GVector3& here = m_pVehicle->m_reference.m_position;
  BodyBox own;
  const bool haveOwn = ReadBodyBox(*m_pVehicle, 0.5f * kAfterRespawnClearance, own);
  for (int i = 0; i < count; ++i) {
    if (i == self || vehicles[i] == nullptr) continue;
    const CZL_PhysicsComponent* other = vehicles[i]->GetPhysicsComponent();
    // A neighbour that touches no vehicle (re-placed itself, or out of the world) cannot hit this
    // one: counting it let two re-placed bikes riding together keep each other untouchable for
    // minutes. Checks run one vehicle after another, so of two such bikes side by side the first
    // to find itself clear turns solid and the second then waits for it.
    if (other == nullptr || other == m_pVehicle || !other->m_enableCollisionsBetweenVehicles) continue;
    KIV::GVector3 gap;
    other->m_reference.m_position.Subtract(here, gap);
    // Within the distance, only a body about to touch this one keeps it untouchable: with the
    // distance alone a re-placed bike in a pack stayed a ghost for minutes.
    if (gap.Length() < reach && (!haveOwn || IsBodyNear(own, *other))) return true;
  }
  return false;
}

void Respawn::UpdateAfterRespawnCheck(const Params& config, const CZL_AIComponent* ai, CZL_BaseVehicle* const* vehicles,
                                      int count) {
  if (!m_bAfterRespawnCheck) return;
  m_iAfterRespawnCheckSteps = CountUp(m_iAfterRespawnCheckSteps);
  // Without an AI step the check tests from its first update.
  const float step = PlayElementAI::GetStepLength(ai);
  if (step > 0.0f && !(float(m_iAfterRespawnCheckSteps) > config.CollisionCheckTime / step)) return;
  if (vehicles != nullptr && IsAnyBodyNear(config, vehicles, count)) return;
  if (!IsBlackFlagRaised()) m_pVehicle->SetCollisionsBetweenVehicles(AllowVehicleCollision());
  m_bAfterRespawnCheck = false;
  m_iAfterRespawnCheckSteps = 0;
}

void Respawn::UpdateRespawnBorders(const Params& config) {
  float right = 0.0f;
  float left = 0.0f;
  if (!m_pPlayComponent->ComputeMargins(m_pVehicle->m_reference.m_position, true, right, left)) return;
  const float delta = config.RespawnBordersDelta;
  if (left < delta || right < delta) {
    MarkCause("past a respawn border");
    RespawnByRider(config);
  }
}

void Respawn::OnCollision(const Physics::CollisionInfo& collision) {
  const Physics::Object* other = collision.otherObject;
  if (other != nullptr && (other->GetBehaviourMask() & Physics::g_collisionCategoryRespawn.mask) != 0) {
    m_bRespawnCollision = true;
  }
}

void Respawn::OnBorderCollision(const Physics::Wheel&) {
  const Params& config = Config();
  if (config.EnableRespawnOnBorderCollision) {
    MarkCause("border collision");
    RequestRespawn(config.RespawnDisplacement);
  }
}

void Respawn::OnRespawn() {
  const int index = VehicleIndex();
  g_respawnLog.Info("%s rider put back on the track (vehicle %d, %s) at race time %.2f s, %.1f m from the line, "
                    "at (%.1f, %.1f, %.1f), %.1f m/s",
                    IsHumanDriven() ? "the player's" : "a computer", index,
                    m_pPendingCause != nullptr ? m_pPendingCause : "by his own AI: stuck or wrong way", m_fLastRaceTime,
                    m_fLastFromFinish, m_vLastPosition.x, m_vLastPosition.y, m_vLastPosition.z, m_fLastSpeed);
  m_pPendingCause = nullptr;
  m_bRespawnCollision = false;
  // Judged on the ride before the move, a rider put back at a standstill was found blocked again
  // within one window and put back again, over and over.
  PlayElementAI::RestartBlockedCheck(m_pAIComponent);
  if (!Config().EnableAfterRespawnCheck || !AllowVehicleCollision() || m_pVehicle == nullptr) return;
  m_pVehicle->SetCollisionsBetweenVehicles(false);
  m_bAfterRespawnCheck = true;
  m_iAfterRespawnCheckSteps = 0;
}

void Respawn::WriteFields(NET::BitRun& run) const {
  run.Bit(RespawnPressed_PrevFrame);
  run.Real(RespawnPressedTime);
  run.Bit(m_bFastForwardFirst);
  run.UInt32(KIV::uint32(m_iAfterFallStepCounter));
  run.UInt32(KIV::uint32(m_iAfterRespawnCheckSteps));
  run.Bit(m_bRespawnCollision);
  run.Bit(m_bAfterRespawnCheck);
  run.Real(m_fTimeInForbiddenZone);
}

void Respawn::ReadState(NET::BitStream& stream) {
  const bool pressed = stream.ReadBit();
  const float pressedTime = stream.ReadFloat();
  const bool first = stream.ReadBit();
  const KIV::uint32 fallSteps = stream.ReadUInt32();
  const KIV::uint32 checkSteps = stream.ReadUInt32();
  const bool collision = stream.ReadBit();
  const bool check = stream.ReadBit();
  const float zoneTime = stream.ReadFloat();
  if (stream.HasFailed()) return;
  RespawnPressed_PrevFrame = pressed;
  RespawnPressedTime = pressedTime;
  m_bFastForwardFirst = first;
  m_iAfterFallStepCounter = ReadCount(fallSteps);
  m_iAfterRespawnCheckSteps = ReadCount(checkSteps);
  m_bRespawnCollision = collision;
  m_bAfterRespawnCheck = check;
  m_fTimeInForbiddenZone = zoneTime;
  // The bike's switch goes with the check: a rewind to a moment the bike rode untouchable after a
  // put-back makes it so again, and one to a moment it was solid (or before its put-back) makes it
  // solid, unless a raised black flag keeps it off.
  if (m_pVehicle == nullptr || !Config().EnableAfterRespawnCheck || !AllowVehicleCollision()) return;
  if (m_bAfterRespawnCheck) {
    m_pVehicle->SetCollisionsBetweenVehicles(false);
  } else if (!IsBlackFlagRaised()) {
    m_pVehicle->SetCollisionsBetweenVehicles(true);
  }
}

// ---- OutOfTrackMessage ----

const CObjectId& OutOfTrackMessage::Params::StaticClassID() {
  static const CObjectId s_id("OutOfTrackMessageParams");
  return s_id;
}

PlayElement* OutOfTrackMessage::Params::CreateElement() const { return MemNew<OutOfTrackMessage>(); }

const CObjectId& OutOfTrackMessage::StaticClassID() {
  static const CObjectId s_id("OutOfTrackMessage");
  return s_id;
}

void OutOfTrackMessage::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                             const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  RespawnWaitTime = ParamsAs<Params>().RespawnWaitTime;
}

void OutOfTrackMessage::Update(float, CZL_BaseVehicle* const*, int) {
  if (m_pPlayComponent == nullptr) return;
  if (PlayElementAI::IsBlockedLongerThan(m_pAI, RespawnWaitTime) && m_pPlayComponent->IsOutsideTrackEdges(0.0f)) {
    if (CAbsRace* race = GetCurrentRace()) race->Notify(Respawn::kNotifyOutOfTrack, 0);
  }
}

// ---- metadata ----

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Respawn::Params::GetMetadata() {
  using P = Respawn::Params;
  return DescribeClass<P, 21>(
      {"RespawnParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GBool>("RespawnFromStartPosition", offsetof(P, RespawnFromStartPosition), sizeof(GBool));
        p.Add<GBool>("EnableManualRespawn", offsetof(P, EnableManualRespawn), sizeof(GBool));
        p.Add<GBool>("EnableAutoRespawn", offsetof(P, EnableAutoRespawn), sizeof(GBool));
        p.Add<GBool>("EnableFallRespawn", offsetof(P, EnableFallRespawn), sizeof(GBool));
        p.Add<GBool>("EnableUpsideDownRespawn", offsetof(P, EnableUpsideDownRespawn), sizeof(GBool));
        p.Add<GBool>("EnableRespawnOnBorderCollision", offsetof(P, EnableRespawnOnBorderCollision), sizeof(GBool));
        p.Add<GReal>("MinTimeInForbiddenZone", offsetof(P, MinTimeInForbiddenZone), sizeof(GReal));
        p.Add<GBool>("EnableAfterRespawnCheck", offsetof(P, EnableAfterRespawnCheck), sizeof(GBool));
        p.Add<GBool>("EnableRespawnBorders", offsetof(P, EnableRespawnBorders), sizeof(GBool));
        p.Add<GReal>("PressingTime", offsetof(P, PressingTime), sizeof(GReal));
        p.Add<GReal>("SpeedMax", offsetof(P, SpeedMax), sizeof(GReal));
        p.Add<GReal>("RespawnForbiddenZone", offsetof(P, RespawnForbiddenZone), sizeof(GReal));
        p.Add<GReal>("RespawnDamageMultiplier", offsetof(P, RespawnDamageMultiplier), sizeof(GReal));
        p.Add<GReal>("RespawnUpsideDown", offsetof(P, RespawnUpsideDown), sizeof(GReal));
        p.Add<GReal>("RespawnWaitTime", offsetof(P, RespawnWaitTime), sizeof(GReal));
        p.Add<GReal>("RespawnWaitTimeAI", offsetof(P, RespawnWaitTimeAI), sizeof(GReal));
        p.Add<GReal>("CollisionCheckTime", offsetof(P, CollisionCheckTime), sizeof(GReal));
        p.Add<GReal>("CollisionCheckDistance", offsetof(P, CollisionCheckDistance), sizeof(GReal));
        p.Add<GReal>("CollisionSplineRange", offsetof(P, CollisionSplineRange), sizeof(GReal));
        p.Add<GReal>("RespawnBordersDelta", offsetof(P, RespawnBordersDelta), sizeof(GReal));
        p.Add<GInt>("RespawnDisplacement", offsetof(P, RespawnDisplacement), sizeof(GInt));
      });
}

KIV::Metadata::Class* Respawn::GetMetadata() {
  using E = Respawn;
  return DescribeClass<E, 6>(
      {"Respawn", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr}, [](ClassProperties& p) {
        p.Add<GBool>("RespawnPressed_PrevFrame", offsetof(E, RespawnPressed_PrevFrame), sizeof(GBool));
        p.Add<GReal>("RespawnPressedTime", offsetof(E, RespawnPressedTime), sizeof(GReal));
        p.Add<GBool>("FastForward", offsetof(E, FastForward), sizeof(GBool));
        p.Add<GBool>("m_bRespawnCollision", offsetof(E, m_bRespawnCollision), sizeof(GBool));
        p.Add<GInt>("m_iAfterFallStepCounter", offsetof(E, m_iAfterFallStepCounter), sizeof(GInt));
        p.Add<GReal>("m_fTimeInForbiddenZone", offsetof(E, m_fTimeInForbiddenZone), sizeof(GReal));
      });
}

KIV::Metadata::Class* OutOfTrackMessage::Params::GetMetadata() {
  using P = OutOfTrackMessage::Params;
  return DescribeClass<P, 2>(
      {"OutOfTrackMessageParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GBool>("m_bNotUsed", offsetof(P, m_bNotUsed), sizeof(GBool));
        p.Add<GReal>("RespawnWaitTime", offsetof(P, RespawnWaitTime), sizeof(GReal));
      });
}

KIV::Metadata::Class* OutOfTrackMessage::GetMetadata() {
  using E = OutOfTrackMessage;
  return DescribeClass<E, 1>({"OutOfTrackMessage", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("RespawnWaitTime", offsetof(E, RespawnWaitTime), sizeof(GReal));
                             });
}

// Start-up objects: the play element records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedRespawnClasses[];
const KIV::Metadata::Class* const g_forcedRespawnClasses[] = {
    Respawn::GetMetadata(),
    Respawn::Params::GetMetadata(),
    OutOfTrackMessage::GetMetadata(),
    OutOfTrackMessage::Params::GetMetadata()};

#pragma GCC diagnostic pop
