/*
 * Drives a vehicle along sampled racing lines and keeps the state needed to do so. Init takes in
 * the race's lines, gives each a speed table, and PrepareSpline fills the tables from terrain,
 * curvature, tyre grip and braking. In each step Update picks a target point and speed ahead of
 * the line follower, checks for a blocked rider and ticks the state machine, which the avoidance
 * and pedal helpers here can serve. The physics control flags decide whether a human or the AI
 * drives. WriteState and ReadState carry the running state in one fixed field order.
 */
#include "ai/AIComponent.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ai/AIConfig.h"
#include "ai/FollowerStep.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/KindCast.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;
using namespace physics_math;

// The component's one reflected action.
namespace KIV {
namespace Metadata {
template <>
class ActionContainer<CZL_AIComponent> : public ActionContainerBase {
 public:
  // The count must match the entries of the table; the action and the table are function statics,
  // so the pointer handed to the base stays valid for the whole run.
  ActionContainer() : ActionContainerBase(Table(), 1) {}

 private:
  static const Action* const* Table() {
    static const ActionImpl<CZL_AIComponent> s_compute("ComputeVelocities", &CZL_AIComponent::ComputeVelocities);
    static const Action* const s_table[] = {&s_compute};
    return s_table;
  }
};
}  // namespace Metadata
}  // namespace KIV

namespace {

const KIV::LogContext g_aiComponentLog("/GAME/AI/COMPONENT");

// One switch for all components. It is looked at in Reset and RideIdlePlayerOutOfBox, so turning
// it off does not end a ride already begun; HandIdlePlayerBack does that.
bool g_idlePlayerAutopilot = false;

const char* const kEnterPitLanePath = "Race/Vehicle/EnterPitLane";
const char* const kExitPitLanePath = "Race/Vehicle/ExitPitLane";
const char* const kEnterPitPath = "Race/Vehicle/EnterPit";
const char* const kExitPitPath = "Race/Vehicle/ExitPit";

// Built on first use, so it does not depend on the order in which the program's globals are
// constructed.
const CObjectId& ChangeSplineId() {
  static const CObjectId id("AIChangeSpline");
  return id;
}
const CObjectId& ChangeSpline2Id() {
  static const CObjectId id("AIChangeSpline2");
  return id;
}

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
}  // namespace

// Sends the float's exact 32 bits as an integer, so no rounding takes place on the way.
void AIWriteFloat(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<KIV::uint32>(value)); }

// Moves an index along the line. With 100 samples, 95 plus 10 gives 5 on a closed line, but 99
// with pastEnd set on an open one. Going back, 3 minus 10 gives 93 or 0, and pastEnd stays false.
// An empty line answers 0, so callers must check the sample count before they use the index.
int CZL_AIComponent::StepAlong(const CZL_SampledSpline& spline, int index, int steps, bool& pastEnd) {
  pastEnd = false;
  const int n = spline.SampleCount;
  if (n <= 0) return 0;
  const int to = index + steps;
  if (spline.Closed) return ((to % n) + n) % n;
  if (to >= n) {
    pastEnd = true;
    return n - 1;
  }
  return std::max(to, 0);
}

// ---- PIDController ----

float CZL_AIComponent::PIDController::Update(float error, float dt) {
  float e = error;
  // With a maximum set, the error is scaled to [-1, 1], so the gains work on a share of that
  // maximum: an error of 6 with a maximum of 4 counts as 1. A maximum of 0 leaves the error in its
  // own units.
  if (m_fMaxError != 0.0f) e = std::clamp(e, -m_fMaxError, m_fMaxError) / std::max(m_fMaxError, 0.000001f);
  float out = m_fProportionalParam * e + m_fIntegralParam * m_fTotalError;
  // A step without time neither integrates nor differentiates.
  if (dt > 0.0f) {
    // The total is raised before it is used, so the present error already counts in this step's
    // integral term.
    m_fTotalError += e * dt;
    out = m_fDerivativeParam * (e - m_fPrevError) / dt + m_fProportionalParam * e + m_fIntegralParam * m_fTotalError;
  }
  // Limits the change per call, not per second: from 0.2 with a maximum change of 0.1, a raw 0.9
  // becomes 0.3. A maximum change of 0 would hold the output where it is.
  out = std::clamp(out, m_fPrevOutput - m_fMaxDeltaOutput, m_fPrevOutput + m_fMaxDeltaOutput);
  m_fPrevOutput = out;
  m_fPrevError = e;
  // The stored previous output is the value before this last clamp, so it can lie outside [-1, 1]
  // and the next change is counted from there.
  return std::clamp(out, -1.0f, 1.0f);
}

// Sets the tuning only; the accumulated error and the previous output stay, so new gains can be
// given to a running controller.
void CZL_AIComponent::PIDController::SetGains(float p, float i, float d, float maxError, float maxDeltaOutput) {
  m_fProportionalParam = p;
  m_fIntegralParam = i;
  m_fDerivativeParam = d;
  m_fMaxError = maxError;
  m_fMaxDeltaOutput = maxDeltaOutput;
}

// Writes the running values but not the gains, which Init takes from the parameters. The order
// must stay that of ReadState, and WriteFields repeats the same order by hand.
void CZL_AIComponent::PIDController::WriteState(NET::BitStream& stream) const {
  AIWriteFloat(stream, m_fTotalError);
  AIWriteFloat(stream, m_fPrevError);
  AIWriteFloat(stream, m_fPrevOutput);
}

void CZL_AIComponent::PIDController::ReadState(const NET::BitStream& stream) {
  m_fTotalError = stream.ReadFloat();
  m_fPrevError = stream.ReadFloat();
  m_fPrevOutput = stream.ReadFloat();
}

// One block holds two rows of count entries, dry and wet. The -1 means "not set yet":
// StoreCornerSpeeds tests for a negative value and PrepareSpline for the exact bits of -1, so the
// mark cannot be changed here alone. A negative count gives an empty table.
CZL_AIComponent::SpeedTable::SpeedTable(int n) : count(std::max(n, 0)) {
  values = new float[size_t(count) * 2];
  std::fill(values, values + size_t(count) * 2, -1.0f);
}

// ---- lifecycle ----

const CObjectId& CZL_AIComponent::GuidanceSplineId() {
  static const CObjectId id("AIGuidanceSpline");
  return id;
}

// Starts on the guidance line's id although no line is known yet; Init moves to the first known
// line if that id is not among them. Without a materials catalogue the pit terrains are not looked
// up.
CZL_AIComponent::CZL_AIComponent() : m_CurrentSplineId(GuidanceSplineId()) {
  m_FSM.SetEnabled(true);
  if (CollisionLib::MaterialsCatalog* materials = CollisionLib::MaterialsCatalog::GetInstance()) {
    m_pPitTerrains = materials->FindGroup(CObjectId("PitTerrains"));
  }
}

// Frees the speed tables and change followers, which belong to this component; the splines in
// m_Splines are only referenced and stay. The event nodes are given back only while the registry
// exists, as it may be gone first at shutdown.
CZL_AIComponent::~CZL_AIComponent() {
  for (auto& entry : m_SpeedTables) delete entry.value;
  for (CZL_CurveFollower* follower : m_ChangeFollowers) delete follower;
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    EventRegistry::EventNode** nodes[] = {&m_pEnterPitLaneEvent, &m_pExitPitLaneEvent, &m_pEnterPitEvent,
                                          &m_pExitPitEvent};
    for (EventRegistry::EventNode** node : nodes) {
      if (*node != nullptr) events->ReleaseNode(*node);
      *node = nullptr;
    }
  }
  m_FSM.Clear();
}

const KIV::uint64& CZL_AIComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("AIComponent");
  return s_id;
}

CZL_AIComponent* CZL_AIComponent::Of(GameObjectComponent* component) {
  // Asked by the manager and the play rules several times per rider and frame.
  static std::atomic<const KIV::uint64*> s_derivedId{nullptr};
  return KindCast<CZL_AIComponent>(component, s_derivedId);
}

// Null while the component has no owner or the owner has no physics, so callers test the answer
// before use.
CZL_PhysicsComponent* CZL_AIComponent::GetPhysics() const {
  CZL_BaseVehicle* owner = GetOwner();
  return owner != nullptr ? owner->GetPhysicsComponent() : nullptr;
}

CZL_PlayComponent* CZL_AIComponent::LookUpPlay() const {
  CZL_BaseVehicle* owner = GetOwner();
  return owner != nullptr ? CZL_PlayComponent::Of(*owner) : nullptr;
}

// While a step is running, m_pStepPlay spares the repeated lookup through the owner; outside it
// each call looks the component up again.
CZL_PlayComponent* CZL_AIComponent::GetPlay() const {
  return m_pStepPlay != nullptr ? m_pStepPlay : LookUpPlay();
}

// Null when there is no AIConfig, which is why the users of the parameters carry fallback values
// or return early.
const AI_Parameters* CZL_AIComponent::StoreParams() {
  return AIConfig::GetInstance() != nullptr ? AIConfig::GetInstance()->GetParams() : nullptr;
}

// Takes the physics from a caller that has it already, to save a lookup. Null answers false here
// and in IsAIDriven, so "not human" does not mean "AI".
bool CZL_AIComponent::IsHumanDriven(const CZL_PhysicsComponent* physics) {
  return physics != nullptr && (physics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
}

bool CZL_AIComponent::IsAIDriven(const CZL_PhysicsComponent* physics) {
  return physics != nullptr && (physics->m_uiFlags & CZL_PhysicsComponent::kFlagAI) != 0;
}

bool CZL_AIComponent::IsHumanDriven() const { return IsHumanDriven(GetPhysics()); }

bool CZL_AIComponent::IsAIDriven() const { return IsAIDriven(GetPhysics()); }

// Keeps the caller's array, not a copy, so it must stay valid until the next call. A null array or
// a negative count becomes an empty list.
void CZL_AIComponent::SetVehicles(CZL_PhysicsComponent* const* vehicles, int count, int ownIndex) {
  m_ppVehicles = vehicles;
  m_iVehicleCount = vehicles != nullptr ? std::max(count, 0) : 0;
  m_iOwnIndex = ownIndex;
}

void CZL_AIComponent::MoveFollowersTo(const GVector3& position) {
  // This is 200 squared, so the distance test needs no root. A follower farther away than that is
  // placed anew on its line instead of walking there sample by sample.
  constexpr float kReplaceSquared = 40000.0f;
  const AI_Parameters* params = GetParams();
  const int steps = params != nullptr ? std::max(int(params->FollowerNOfNodes), 0) : 0;
  // True when the follower took an Update (not a Reset).
  auto move = [&](CZL_CurveFollower& follower) {
    const GVector3 d{follower.Position.x - position.x, follower.Position.y - position.y, follower.Position.z - position.z};
    if (d.x * d.x + d.y * d.y + d.z * d.z > kReplaceSquared) {
      follower.Reset(follower.GetSpline(), position);
      return false;
    }
    follower.Update(position, steps);
    return true;
  };
  const CZL_SampledSpline* own = m_Follower.GetSpline();
  // A change follower on the rider's own line often stands just where the rider's follower stood:
  // it then takes the end of that follower's Update instead of walking the same samples again.
  auto onOwnLine = [own](const CZL_CurveFollower* f) { return f != nullptr && f->GetSpline() == own; };
  bool sharing = own != nullptr && std::any_of(m_ChangeFollowers.begin(), m_ChangeFollowers.end(), onOwnLine);
  // Taken before the rider's own follower moves, since the move overwrites the very state that the
  // change followers are compared with below.
  const CZL_FollowerStep before = sharing ? CZL_FollowerStep::Of(m_Follower) : CZL_FollowerStep{};
  // The move has to stand first: with the operands swapped, a false sharing would skip it and the
  // rider's follower would stay behind. After a Reset sharing becomes false, as there is no walk
  // to reuse.
  if (own != nullptr) sharing = move(m_Follower) && sharing;
  const CZL_FollowerStep after = sharing ? CZL_FollowerStep::Of(m_Follower) : CZL_FollowerStep{};
  for (CZL_CurveFollower* follower : m_ChangeFollowers) {
    if (follower == nullptr || follower->GetSpline() == nullptr) continue;
    // The same line, the same starting bits, position and step count lead to the same end state,
    // so it can be copied. Any difference makes the follower walk for itself.
    if (sharing && follower->GetSpline() == own && CZL_FollowerStep::Of(*follower).SameBits(before)) {
      after.ApplyTo(*follower);
    } else {
      move(*follower);
    }
  }
}

// Copies the indices, so the caller's array may go afterwards. More than kMaxHumans are cut off,
// and null means no humans.
void CZL_AIComponent::SetHumans(const int* indices, int count) {
  m_iHumanCount = indices != nullptr ? std::clamp(count, 0, kMaxHumans) : 0;
  for (int i = 0; i < m_iHumanCount; ++i) m_Humans[i] = indices[i];
}

// A remote rider's state machine rests; Update also leaves his input uncleared and does not tick
// the machine.
void CZL_AIComponent::SetRemote(bool remote) {
  m_bIsRemote = remote;
  m_FSM.SetEnabled(!remote);
}

// Can run again for a reload. The order matters: lines, tables and followers come first, then
// terrain and braking capacity, and only then ComputeVelocities, which reads the lines, tables and
// terrain. The state machine is built after that, and the steering gains and event nodes follow.
void CZL_AIComponent::Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count,
                           const CZL_SplineLinkTable* network, const GVector3& startPosition) {
  m_pRace = race;
  const AIConfig* config = AIConfig::GetInstance();
  const CZL_BaseVehicle* owner = GetOwner();
  const CVehicleCfg* vehicleConfig = owner != nullptr ? owner->GetConfig() : nullptr;
  // The skills stay null for a driver the config does not know, or keep their value if there is no
  // config; their users test for null.
  if (config != nullptr && vehicleConfig != nullptr) m_pDriverSkills = config->FindDriver(vehicleConfig->GetDriverId());

  m_iSplineCount = splines != nullptr ? std::max(count, 0) : 0;
  // A stamp that differs from the last Init's says the lines were loaded anew. An equal pointer
  // then proves nothing, since a new line may stand in an old object.
  const bool restamped = m_uSplineStamp != m_uInitStamp;
  m_uInitStamp = m_uSplineStamp;
  if (restamped) DropSplinesMissingFrom(splines, m_iSplineCount);
  // Each change follower's line by its id, from the entries before the reload: a reload may put the
  // lines into each other's old objects, so the followers are moved by id once all lines are in.
  struct FollowedLine {
    CObjectId id;
    bool known = false;
    bool replaced = false;
  };
  // One record per change follower, at the same index. It is made after the drop above, which
  // removes followers, and new followers are only appended below, so the indices hold until the
  // last loop.
  std::vector<FollowedLine> followed(size_t(m_ChangeFollowers.Count()));
  for (int f = 0; f < m_ChangeFollowers.Count(); ++f) {
    const CZL_CurveFollower* follower = m_ChangeFollowers[f];
    for (int e = 0; follower != nullptr && e < m_Splines.Count() && !followed[size_t(f)].known; ++e) {
      // Compares addresses only; the old line behind the pointer may be freed already and must not
      // be read.
      if (m_Splines[e].value != follower->GetSpline()) continue;
      followed[size_t(f)].id = m_Splines[e].key;
      followed[size_t(f)].known = true;
    }
  }
  for (int i = 0; i < m_iSplineCount; ++i) {
    CZL_SampledSpline* spline = splines[i];
    if (spline == nullptr) continue;
    const auto [entry, added] = m_Splines.Insert(spline->Id, spline);
    // The same object under its id and stamp keeps what was made for it.
    if (entry == nullptr || (!added && entry->value == spline && !restamped)) continue;
    // Another object, or the same one under a new stamp, is a reloaded spline: the old samples may
    // be freed, so nothing keeps them, and its table is made again for the new sample count.
    const CZL_SampledSpline* replaced = added ? nullptr : entry->value;
    entry->value = spline;
    // The table is made only once its slot is there (an allocator may refuse the slot), and a table
    // the slot held already is let go.
    if (SpeedTable** table = m_SpeedTables.GetOrInsert(spline->Id)) {
      SpeedTable* fresh = new SpeedTable(spline->SampleCount);
      delete *table;
      *table = fresh;
    }
    if (replaced != nullptr) {
      // Only marks the followers here. Attaching them at once could go through an object that a
      // later turn of this loop assigns to another id.
      for (FollowedLine& line : followed) line.replaced = line.replaced || (line.known && line.id == spline->Id);
    } else if (spline->Id == ChangeSplineId() || spline->Id == ChangeSpline2Id()) {
      // Only a line not known before gets a new follower; a replaced line keeps the one it has. If
      // the list refuses the entry the follower is deleted here, since nobody else would own it.
      auto* follower = new CZL_CurveFollower();
      follower->Attach(spline, network, startPosition);
      if (!m_ChangeFollowers.PushBack(follower)) delete follower;
    }
  }
  for (size_t f = 0; f < followed.size(); ++f) {
    // Looks the line up by id now that the entries are complete, so each follower gets the new
    // object of its own line.
    if (followed[f].replaced) m_ChangeFollowers[int(f)]->Attach(FindSpline(followed[f].id), network, startPosition);
  }
  m_bHasChangeSplines = m_ChangeFollowers.Count() > 0;
  m_pNetwork = network;

  const CZL_SampledSpline* main = FindSpline(m_CurrentSplineId);
  // Without the wanted line the rider takes the first entry, and the id is changed with it,
  // because speed table and follower are both found through m_CurrentSplineId.
  if (main == nullptr && m_Splines.Count() > 0) {
    main = m_Splines[0].value;
    m_CurrentSplineId = main->Id;
  }
  if (main != nullptr) m_Follower.Attach(main, network, startPosition);

  // The speed profile follows the race's own terrain: its heights, slopes and grip. A race without
  // one leaves the rider without one too, as a terrain kept from an earlier race may be freed.
  if (race != nullptr) m_pTerrain = static_cast<CollisionLib::Terrain*>(race->GetTerrain());
  if (const CZL_PhysicsComponent* physics = GetPhysics()) {
    // The hardest braking the vehicle can do on level ground, from its brakes, weight and tyres; the
    // speed profile brakes no harder than that.
    m_fDecelerationCapacity = physics->GetDecelerationCapacity();
    g_aiComponentLog.Info("vehicle %d brakes at up to %.2f m/s2", physics->Index, m_fDecelerationCapacity);
    // The vehicle's extent: the model keeps no bounding box yet, so a bike's.
    m_vBoxSize = GVector3{0.8f, 1.2f, 2.1f};
  }
  ComputeVelocities();

  const AI_Parameters* params = GetParams();
  if (params != nullptr) m_fOutOfTrackSelf = params->OutOfTrack_Self;
  // Cleared before it is built, so a repeated Init does not add its states to those of the last
  // one.
  m_FSM.Clear();
  BuildStateMachine();

  if (params != nullptr) {
    // Gains go in without touching the controllers' running values. Without parameters they keep
    // the gains they had.
    m_SteerLateralDist.SetGains(params->PID_SteerLateralProportional, params->PID_SteerLateralIntegral,
                                params->PID_SteerLateralDerivative, params->PID_SteerLateralMaxError,
                                params->PID_SteerLateralMaxDeltaOutput);
    m_SteerDirection.SetGains(params->PID_SteerDirectionProportional, params->PID_SteerDirectionIntegral,
                              params->PID_SteerDirectionDerivative, params->PID_SteerDirectionMaxError,
                              params->PID_SteerDirectionMaxDeltaOutput);
    m_SteerSpeedDir.SetGains(params->PID_SteerVelocityProportional, params->PID_SteerVelocityIntegral,
                             params->PID_SteerVelocityDerivative, params->PID_SteerVelocityMaxError,
                             params->PID_SteerVelocityMaxDeltaOutput);
  }
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // FireVehicleEvent skips a null node, so a vehicle prepared without a registry rides on
    // without these events.
    events->AssignNode(m_pEnterPitLaneEvent, kEnterPitLanePath);
    events->AssignNode(m_pExitPitLaneEvent, kExitPitLanePath);
    events->AssignNode(m_pEnterPitEvent, kEnterPitPath);
    events->AssignNode(m_pExitPitEvent, kExitPitPath);
  }
}

// Removes each line that is no longer listed, together with its followers and table. Both loops
// run backwards because EraseAt moves the later entries down. The old line is compared by address
// and not read, as it may be freed. m_CurrentSplineId may name a dropped line afterwards; Init
// then picks another.
void CZL_AIComponent::DropSplinesMissingFrom(CZL_SampledSpline* const* splines, int count) {
  for (int e = m_Splines.Count() - 1; e >= 0; --e) {
    const CObjectId id = m_Splines[e].key;
    const bool listed =
        std::any_of(splines, splines + count, [&id](const CZL_SampledSpline* s) { return s != nullptr && s->Id == id; });
    if (listed) continue;
    const CZL_SampledSpline* gone = m_Splines[e].value;
    for (int f = m_ChangeFollowers.Count() - 1; f >= 0; --f) {
      if (m_ChangeFollowers[f] == nullptr || m_ChangeFollowers[f]->GetSpline() != gone) continue;
      delete m_ChangeFollowers[f];
      m_ChangeFollowers.EraseAt(f);
    }
    if (SpeedTable* const* table = m_SpeedTables.Find(id)) {
      delete *table;
      m_SpeedTables.Erase(id);
    }
    m_Splines.EraseAt(e);
  }
}

// Also callable by name through the action table above. StoreCornerSpeeds only lowers entries
// already set, so a repeated run on the same tables can keep or reduce speeds but not raise them.
void CZL_AIComponent::ComputeVelocities() {
  for (int i = 0; i < m_Splines.Count(); ++i) PrepareSpline(m_Splines[i].key);
}

const CZL_SampledSpline* CZL_AIComponent::FindSpline(const CObjectId& id) const {
  CZL_SampledSpline* const* spline = m_Splines.Find(id);
  return spline != nullptr ? *spline : nullptr;
}

// Finds a line's speed table, or null. Table and line are stored under the same id in two maps, so
// whoever adds or removes one must do so for the other.
const CZL_AIComponent::SpeedTable* CZL_AIComponent::FindParamsById(const CObjectId& id) const {
  SpeedTable* const* table = m_SpeedTables.Find(id);
  return table != nullptr ? *table : nullptr;
}

// ---- speed profile ----

float CZL_AIComponent::ComputeInvRadius(const CZL_SampledSpline& spline, int index) {
  const CZL_SplineInfo* here = spline.GetSample(index);
  if (here == nullptr) return 0.0f;
  bool past = false;
  const int n = spline.SampleCount;
  // The curve is measured over ten samples to each side, which evens out small kinks. A closed
  // line wraps around. At sample 0 of an open line this point is the sample itself, the cross
  // product is 0, and the end counts as straight.
  const int before = spline.Closed ? ((index - 10) % n + n) % n : std::max(index - 10, 0);
  const int after = StepAlong(spline, index, 10, past);
  const GVector3& a = spline.GetSample(before)->Point;
  const GVector3& b = here->Point;
  const GVector3& c = spline.GetSample(after)->Point;
  // The circle through three points of the XZ plane.
  const float abx = b.x - a.x, abz = b.z - a.z, bcx = c.x - b.x, bcz = c.z - b.z, acx = c.x - a.x, acz = c.z - a.z;
  const float cross = abx * bcz - abz * bcx;
  // The product of the triangle's three side lengths. Divided by twice the cross product it gives
  // the radius of the circle: points (0,0), (10,10), (20,0) have a product of 4000 and a cross
  // product of -200, so the radius is 4000 / 400 = 10.
  const float lengths = std::sqrt((abx * abx + abz * abz) * (bcx * bcx + bcz * bcz) * (acx * acx + acz * acz));
  // Stays for points in one line or on top of each other, where the division would fail. Its
  // inverse, 0.00005, falls under the limit below and becomes 0.
  float radius = 20000.0f;
  if (std::fabs(cross) > 1e-12f && lengths > 1e-12f) radius = lengths / (2.0f * std::fabs(cross));
  const float inv = 1.0f / radius;
  // A radius above 10000 is reported as exactly 0, which StoreCornerSpeeds takes as no curve at
  // all, so the speed is not bound by grip there.
  if (std::fabs(inv) < 0.0001f) return 0.0f;
  // Turn from (here - before) to (after - here), normalised.
  const float l1 = std::sqrt(abx * abx + abz * abz), l2 = std::sqrt(bcx * bcx + bcz * bcz);
  const float turn = (l1 > 0.0f && l2 > 0.0f) ? (abx / l1) * (bcz / l2) - (abz / l1) * (bcx / l2) : 0.0f;
  // The sign tells the side of the turn: the points (0,0), (10,10), (20,0) in x and z have a
  // negative turn and give +0.1, the mirrored curve gives -0.1. Users that need only the sharpness
  // take the absolute value.
  return turn >= 0.0f ? -inv : inv;
}

// Changes nothing here. PrepareSpline passes -1 for both values, which StoreCornerSpeeds reads as
// no fixed speed and kStraightCap as the maximum.
void CZL_AIComponent::GetSampleSpeedOverride(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample,
                                             float& speed, float& maxSpeed) const {
  (void)spline;
  (void)sample;
  (void)speed;
  (void)maxSpeed;
}

// Grip of the terrain at one sample, row 0 dry and row 1 wet: across (turning) and along (braking).
struct CZL_AIComponent::SampleGrip {
  float turn[2];
  float brake[2];
};

// The tyres' grip on the material the last sample lay on: a spline's neighbouring samples mostly
// share theirs, and the vehicle's tyres do not change while its splines are prepared.
struct CZL_AIComponent::TyreGripMemo {
  const CollisionLib::Material* material = nullptr;
  float grip[4] = {};
};

namespace {

// A table entry the speed plan has not set yet.
constexpr KIV::uint32 kUnsetBits = std::bit_cast<KIV::uint32>(-1.0f);

// Lifts the sample onto the terrain under it; the answer is the terrain's normal there, straight up
// where no terrain answers.
GVector3 FollowTerrain(CollisionLib::TerrainFollower* follower, CZL_SplineInfo& sample) {
  GVector3 normal{0.0f, 1.0f, 0.0f};
  if (follower == nullptr) return normal;
  // The follower has to stand at the sample before its height and normal are asked, as both
  // answers belong to its present place.
  follower->MoveTo(sample.Point);
  if (!follower->HasValidHeight()) return normal;
  // Only the height is moved; x and z stay, so the curvature, which uses just those two, is the
  // same before and after the lift.
  sample.Point.y += follower->GetHeightDifference();
  normal = follower->GetNormal();
  return normal;
}

// FollowTerrain from a shared walk: an adjacency map's follower answers the height difference as
// its height minus the asked point's.
GVector3 LiftOnto(const CZL_AIComponent::SplineGround::Sample& ground, CZL_SplineInfo& sample) {
  if (!ground.valid) return GVector3{0.0f, 1.0f, 0.0f};
  // Adds a difference instead of assigning the height, to repeat the rounding of FollowTerrain.
  // The braking pass compares points bit by bit, so a last-digit difference would keep riders from
  // sharing a result.
  sample.Point.y += ground.height - sample.Point.y;
  return ground.normal;
}

// The track's first performance modifier whose stretch holds the sample's end distance, or null.
const SZL_AIPerformanceModifier* FindPerformanceModifier(const Track_AIConfig* track, const CZL_SplineInfo& sample) {
  if (track == nullptr) return nullptr;
  for (const CAIPerformanceModifiersSet* set : track->PerfModifiers) {
    if (set == nullptr) continue;
    for (const SZL_AIPerformanceModifier* m : set->PerfModifier) {
      if (m == nullptr) continue;
      // A stretch starts at the larger number, as the tests show: from 500 to 300 it holds a
      // sample at 400. Both ends are exclusive, and where stretches overlap the first in the list
      // wins.
      if (m->StartDistance > sample.EndDistance && sample.EndDistance > m->EndDistance) return m;
    }
  }
  return nullptr;
}

}  // namespace

// The modifiers scale the dry and wet rows apart: a grip of 1.2 with GripModifier 0.9 and
// WetGripModifier 0.5 gives 1.08 and 0.6. Without a matching stretch both rows are equal.
CZL_AIComponent::SampleGrip CZL_AIComponent::GripAt(const CZL_SplineInfo& sample, const CZL_PhysicsComponent* physics,
                                                    const CollisionLib::Material* material,
                                                    const Track_AIConfig* track, float gravity,
                                                    TyreGripMemo& memo) {
  // Without tyre data the grip counts as plain: 1 across, gravity along (the braking grip carries
  // the gravity already).
  float base = 1.0f;
  float along = gravity;
  if (physics != nullptr && material != nullptr) {
    // The tyres are asked only when the material differs from the last one. PrepareSpline watches
    // the memo's material to learn that a question was put, so it must change together with the
    // grip.
    if (material != memo.material) {
      physics->GetTyreGripOnTerrain(memo.grip, material->id);
      memo.material = material;
    }
    const float* grip = memo.grip;
    // An answer of zero or less is not used; the fallback stays, so that the corner speed does not
    // drop to zero for want of data.
    if (grip[0] > 0.0f) base = grip[0];
    if (grip[2] > 0.0f) along = grip[2];
  }
  const SZL_AIPerformanceModifier* m = FindPerformanceModifier(track, sample);
  if (m == nullptr) return SampleGrip{{base, base}, {along, along}};
  return SampleGrip{{base * m->GripModifier, base * m->WetGripModifier},
                    {along * m->DecModifier, along * m->WetDecModifier}};
}

// Corner speed is the root of grip times gravity divided by curvature: grip 1, gravity 9.81 and
// curvature 0.02, a radius of 50 m, give about 22.1 m/s. An override speed of 0 or more comes
// first and is not held to the maximum; a straight on ground flat enough takes the maximum.
void CZL_AIComponent::StoreCornerSpeeds(const CZL_SplineInfo& sample, int index, const SplineGround::Corner& corner,
                                        const SampleGrip& grip, float gravity, const AI_Parameters* params,
                                        SpeedTable& table) const {
  const float speed = corner.speed;
  const float normalY = corner.normalY;
  float maxSpeed = corner.maxSpeed;
  if (maxSpeed < 0.0f) maxSpeed = kStraightCap;
  const float normalLimit = params != nullptr ? params->NormalLimit : 0.0f;
  for (int row = 0; row < 2; ++row) {
    float v;
    if (speed >= 0.0f) {
      v = speed;
    } else if (normalY > normalLimit && std::fabs(sample.InvRadius) < 0.0001f) {
      v = maxSpeed;
    } else {
      const float curvature = CurvatureForSpeed(sample, normalY);
      v = std::fabs(curvature) > 0.0f ? std::min(std::sqrt(grip.turn[row] * gravity / std::fabs(curvature)), maxSpeed)
                                      : maxSpeed;
    }
    // A set entry can only go down, so when several limits meet at a sample the lowest one stays.
    if (table.Row(row)[index] < 0.0f || v < table.Row(row)[index]) table.Row(row)[index] = v;
  }
}

// A factor on the braking grip, not a deceleration by itself. The driver's skill, held to 0 to 1,
// picks a value between the two ends: 0.5 and 1.0 with a skill of 0.6 give 0.8. Without a driver
// the skill counts as full.
float CZL_AIComponent::BrakingDeceleration(const AI_Parameters* params) const {
  const float braking = m_pDriverSkills != nullptr ? Clamp01(m_pDriverSkills->Braking) : 1.0f;
  const float minDec = params != nullptr ? params->MinDecelerationMultiplier : 1.0f;
  const float maxDec = params != nullptr ? params->MaxDecelerationMultiplier : 1.0f;
  return minDec + (maxDec - minDec) * braking;
}

void CZL_AIComponent::LimitSpeedsByBraking(const CZL_SampledSpline& spline, const float* brake, float a,
                                           SpeedTable& table) {
  const int n = spline.SampleCount;
  for (int i = std::min(n, table.count) - 1; i >= 0; --i) {
    int next = i + 1;
    if (next >= n) {
      // The last sample of an open line has nothing ahead to brake for and keeps its corner speed;
      // on a closed line it looks at sample 0.
      if (!spline.Closed) continue;
      next = 0;
    }
    const GVector3 d3 = spline.Sample[next].Point - spline.Sample[i].Point;
    const float d = std::sqrt(Dot(d3, d3));
    for (int row = 0; row < 2; ++row) {
      const float vNext = table.Row(row)[next];
      // The braking values lie in pairs, dry then wet, so sample i has its two at 2 * i and 2 * i
      // + 1, the order in which PrepareSpline stores them.
      const float vmax = std::sqrt(std::max(brake[2 * i + row] * 2.0f * a * d + vNext * vNext, 0.0f));
      if (table.Row(row)[i] > vmax) table.Row(row)[i] = vmax;
    }
  }
}

// Riders sharing a plan can still differ in braking skill, so a plan keeps one finished pass for
// each deceleration it met. On a match the finished rows are copied over the table; otherwise the
// pass is run and added to the plan.
void CZL_AIComponent::LimitSpeedsByBraking(const CZL_SampledSpline& spline, const float* brake, float a,
                                           SpeedTable& table, SplineGround::Plan* plan) {
  if (plan == nullptr) {
    LimitSpeedsByBraking(spline, brake, a, table);
    return;
  }
  // The pass reads the points, whether the spline is closed, the deceleration and the plan's rows and
  // grips, nothing else.
  const int n = spline.SampleCount;
  std::vector<float> points(size_t(n) * 3);
  for (int i = 0; i < n; ++i) {
    const GVector3& p = spline.Sample[i].Point;
    points[size_t(i) * 3] = p.x;
    points[size_t(i) * 3 + 1] = p.y;
    points[size_t(i) * 3 + 2] = p.z;
  }
  const KIV::uint32 deceleration = std::bit_cast<KIV::uint32>(a);
  const size_t values = size_t(table.count) * 2;
  for (const SplineGround::Braked& pass : plan->braked) {
    // Compares bits, not rounded values: only inputs that are exactly equal are sure to give the
    // same rows.
    if (pass.deceleration == deceleration && pass.closed == (spline.Closed != 0) && pass.rows.size() == values &&
        pass.points.size() == points.size() &&
        std::memcmp(pass.points.data(), points.data(), points.size() * sizeof(float)) == 0) {
      std::copy(pass.rows.begin(), pass.rows.end(), table.values);
      return;
    }
  }
  LimitSpeedsByBraking(spline, brake, a, table);
  plan->braked.push_back(
      {deceleration, spline.Closed != 0, std::move(points), std::vector<float>(table.values, table.values + values)});
}

// Lifts one line onto the terrain, stores its curvature and fills its speed table. The ground
// walk, the corner speeds and the braking pass can each be taken over from a rider before, if
// m_pSplineGround is there and the inputs match. The line itself is changed, and other riders may
// hold the same one.
void CZL_AIComponent::PrepareSpline(const CObjectId& splineId) {
  CZL_SampledSpline* const* found = m_Splines.Find(splineId);
  if (found == nullptr || *found == nullptr) return;
  CZL_SampledSpline& spline = **found;
  // Counts once at the start and once at the end, on every way out of the function, so a reader
  // can see from the counter that a preparation began or ended in between.
  struct Run {
    explicit Run(KIV::uint32& runs) : count(runs) { ++count; }
    ~Run() { ++count; }
    KIV::uint32& count;
  } run(m_uSplinePreparation);
  const int n = spline.SampleCount;
  // A walk over an adjacency map another rider already took is read back; a new one is kept for
  // the riders after this one.
  SplineGround::Walk* walk = nullptr;
  bool walked = false;
  if (m_pSplineGround != nullptr && m_pTerrain != nullptr && n > 0 &&
      m_pTerrain->GetKind() == CollisionLib::kAdjTerrainKind) {
    // A walk is known by the line's object and its terrain; the same line on another terrain needs
    // a walk of its own.
    for (SplineGround::Walk& known : m_pSplineGround->walks) {
      if (known.spline == &spline && known.terrain == m_pTerrain) walk = &known;
    }
    if (walk == nullptr) {
      walk = &m_pSplineGround->walks.emplace_back(SplineGround::Walk{&spline, m_pTerrain, {}});
    }
    // A walk counts only with one record for each sample. One of another length is emptied and
    // recorded again from the first sample.
    walked = walk->samples.size() == size_t(n);
    if (!walked) walk->samples.clear();
  }
  CollisionLib::TerrainFollower* follower = nullptr;
  if (!walked && m_pTerrain != nullptr && n > 0) {
    follower = m_pTerrain->CreateFollowerAt(spline.Sample[0].Point.x, spline.Sample[0].Point.z);
  }
  // Without a follower there is nothing to record, so the empty walk stays open for the next
  // rider. It also keeps this rider's speeds out of the shared plans.
  if (!walked && follower == nullptr) walk = nullptr;
  const AI_Parameters* params = GetParams();
  const CZL_PhysicsComponent* physics = GetPhysics();
  const float gravity = physics != nullptr ? physics->GetGravity() : 9.81f;
  const Track_AIConfig* track = params != nullptr ? params->TrackAIConfig : nullptr;

  // Forward: every sample onto the terrain and its curve, and what its corner speed is made of
  // there: the speed override is asked as each sample is lifted, the others before it already lifted.
  SpeedTable* const* tableFound = m_SpeedTables.Find(splineId);
  // Without a usable table the loop below still lifts the samples and sets their curvature; only
  // the speeds are left out.
  SpeedTable* table = tableFound != nullptr ? *tableFound : nullptr;
  // A table made for another sample count is not written.
  if (table != nullptr && table->count != n) table = nullptr;
  std::vector<SplineGround::Corner> corners;
  if (table != nullptr) corners.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    CZL_SplineInfo& sample = spline.Sample[i];
    GVector3 normal;
    const CollisionLib::Material* material = nullptr;
    if (walked) {
      const SplineGround::Sample& ground = walk->samples[size_t(i)];
      normal = LiftOnto(ground, sample);
      material = ground.material;
      sample.InvRadius = ground.invRadius;
    } else {
      normal = FollowTerrain(follower, sample);
      if (follower != nullptr) material = follower->GetMaterial();
      sample.InvRadius = ComputeInvRadius(spline, i);
      if (walk != nullptr) {
        // The validity is kept beside the height, so a reader of the walk leaves the point where
        // it is and takes the upright normal, as FollowTerrain does.
        walk->samples.push_back(
            {follower->GetPosition().y, follower->GetNormal(), material, follower->HasValidHeight(), sample.InvRadius});
      }
    }
    // The terrain normal is kept in the sample itself, even when no table is to be filled.
    sample.Reserved = normal;
    if (table == nullptr) continue;
    SplineGround::Corner& corner = corners[size_t(i)];
    // Starts with -1 for both speeds, meaning no override. The last member is set too, because the
    // records are compared byte by byte.
    corner = SplineGround::Corner{material, -1.0f, -1.0f, sample.EndDistance, sample.InvRadius, normal.y, 0u};
    GetSampleSpeedOverride(spline, sample, corner.speed, corner.maxSpeed);
  }
  delete follower;  // terrains make their followers with new
  if (table == nullptr) return;

  // The grip and corner speed of each sample, or those of a rider before with the same inputs.
  const size_t values = size_t(table->count) * 2;
  bool fresh = walk != nullptr;
  // Only an untouched table may share a plan. Where entries are set already, the new speeds are
  // mixed with the old ones, and the result would not depend on the plan's inputs alone.
  for (size_t v = 0; fresh && v < values; ++v) fresh = std::bit_cast<KIV::uint32>(table->values[v]) == kUnsetBits;
  // Holds what the speeds depend on besides the corners and tyres. The dynamic type is part of it
  // because a derived class may answer its curvature differently, and floats are held as bits so
  // that equal means identical.
  SplineGround::Plan key{&spline,
                         m_pTerrain,
                         &typeid(*this),
                         params,
                         track,
                         physics != nullptr,
                         std::bit_cast<KIV::uint32>(gravity),
                         params != nullptr ? std::bit_cast<KIV::uint32>(params->NormalLimit) : 0u,
                         params != nullptr ? std::bit_cast<KIV::uint32>(params->FakePendenceInvRadius) : 0u,
                         {},
                         {},
                         {},
                         {},
                         {}};
  SplineGround::Plan* shared = nullptr;
  if (fresh) {
    for (SplineGround::Plan& plan : m_pSplineGround->plans) {
      if (SamePlanInputs(plan, key, corners, physics)) {
        shared = &plan;
        break;
      }
    }
  }
  std::vector<float> brake;
  const float* brakes = nullptr;
  if (shared != nullptr) {
    // These rows are the speeds before braking; the braking pass below still has to be applied for
    // this rider's own deceleration.
    std::copy(shared->rows.begin(), shared->rows.end(), table->values);
    brakes = shared->brake.data();
  } else {
    brake.resize(size_t(n) * 2);
    TyreGripMemo tyreGrip;
    for (int i = 0; i < n; ++i) {
      const CollisionLib::Material* before = tyreGrip.material;
      const SampleGrip grip = GripAt(spline.Sample[i], physics, corners[size_t(i)].material, track, gravity, tyreGrip);
      // The memo starts without a material, so the first one found counts as a change. For
      // materials in the order A, A, B three samples lead to two recorded questions.
      if (fresh && tyreGrip.material != before) {
        SplineGround::TyreGrip asked{tyreGrip.material, {}};
        std::copy(tyreGrip.grip, tyreGrip.grip + 4, asked.grip);
        key.tyres.push_back(asked);
      }
      StoreCornerSpeeds(spline.Sample[i], i, corners[size_t(i)], grip, gravity, params, *table);
      brake[size_t(i) * 2] = grip.brake[0];
      brake[size_t(i) * 2 + 1] = grip.brake[1];
    }
    brakes = brake.data();
    if (fresh) {
      // The corners can be moved away because the loop above was their last user.
      key.corners = std::move(corners);
      key.rows.assign(table->values, table->values + values);
      // A copy, not a move: brakes points into the local vector and is still read by the braking
      // pass after this block.
      key.brake = brake;
      shared = &m_pSplineGround->plans.emplace_back(std::move(key));
    }
  }
  // Backward: no sample faster than the rider can brake down from to the next one's speed.
  LimitSpeedsByBraking(spline, brakes, BrakingDeceleration(params), *table, shared);
  // Marked only after the braking pass, when both rows are complete.
  table->computed = 1;
}

// True when the plan's speeds would come out the same for this rider. The cheap comparisons come
// first and the tyres last, since those have to be asked for each recorded material.
bool CZL_AIComponent::SamePlanInputs(const SplineGround::Plan& plan, const SplineGround::Plan& key,
                                     const std::vector<SplineGround::Corner>& corners,
                                     const CZL_PhysicsComponent* physics) {
  // The kinds are compared as type_info objects rather than by address, since one type may have
  // more than one such object. The pointers, in contrast, must name the very same line, terrain
  // and configuration.
  if (plan.spline != key.spline || plan.terrain != key.terrain || *plan.kind != *key.kind ||
      plan.params != key.params || plan.track != key.track || plan.hasPhysics != key.hasPhysics ||
      plan.gravity != key.gravity || plan.normalLimit != key.normalLimit || plan.fakeInvRadius != key.fakeInvRadius ||
      plan.corners.size() != corners.size()) {
    return false;
  }
  static_assert(sizeof(SplineGround::Corner) == sizeof(void*) + 6 * sizeof(float), "a record without padding");
  // The byte comparison is meaningful only without padding, whose content is not defined; the
  // assertion above stops the build if a new member brings some in.
  if (!corners.empty() &&
      std::memcmp(plan.corners.data(), corners.data(), corners.size() * sizeof(SplineGround::Corner)) != 0) {
    return false;
  }
  // The plan asked the tyres only where a sample's material changed: the same questions give the
  // same answers to a rider whose tyres grip each of those materials as the plan's did.
  for (const SplineGround::TyreGrip& asked : plan.tyres) {
    float grip[4];
    // The physics is not null here: a plan has recorded tyres only if it was made with physics,
    // and hasPhysics was found equal above.
    physics->GetTyreGripOnTerrain(grip, asked.material->id);
    if (std::memcmp(grip, asked.grip, sizeof grip) != 0) return false;
  }
  return true;
}

// The slope is passed in but not used here; the curve alone decides.
float CZL_AIComponent::CurvatureForSpeed(const CZL_SplineInfo& sample, float normalY) const {
  (void)normalY;
  return sample.InvRadius;
}

// ---- target ----

float CZL_AIComponent::GetTargetSpeed(float lookAheadTime, bool withModifiers) const {
  const SpeedTable* table = FindParamsById(m_CurrentSplineId);
  const CZL_PhysicsComponent* physics = GetPhysics();
  const float speed = physics != nullptr ? physics->m_fSpeed : 0.0f;
  float s = kMinTargetSpeed;
  const int current = FollowerIndex();
  if (table != nullptr && table->count > 0) {
    // A negative or unset look-ahead, or one past the table, reads the current sample.
    long index = current;
    // Looks ahead by half a sample per m/s and second: at 40 m/s with a time of 1 it reads 20
    // samples on. The limit of a million keeps the conversion to an integer in range, and a NaN
    // fails the comparisons and stays at the current sample.
    const float ahead = speed * lookAheadTime * 0.5f;
    if (lookAheadTime > 0.0f && ahead > 0.0f && ahead < 1e6f) index = current + long(std::floor(ahead));
    if (index < 0 || index >= table->count) index = current;
    if (index < 0 || index >= table->count) index = 0;
    const float wet = 0.0f;  // the wheels carry no wetness yet
    s = table->Row(0)[index] * (1.0f - wet) + table->Row(1)[index] * wet;
  }
  // The plain table speed, still held to the minimum. Update asks for this when the rider is off
  // the main line.
  if (!withModifiers) return std::max(s, kMinTargetSpeed);
  const AI_Parameters* params = GetParams();
  if (params == nullptr) return std::max(s * m_fSpeedMultiplier, kMinTargetSpeed);
  // The wet value replaces the dry one only if it is above zero, so a configuration without it
  // uses SpeedReduction in the rain too.
  const float reduction = params->SpeedReductionWet > 0.0f && IsWetRace() ? params->SpeedReductionWet
                                                                         : params->SpeedReduction;
  float difficulty = 1.0f;
  const int level = DifficultyLevel();
  const bool human = IsHumanDriven(physics);
  // The difficulty touches only vehicles not driven by a human, and an unknown level leaves the
  // factor at 1.
  const AIConfig* config = !human && level >= 0 ? AIConfig::GetInstance() : nullptr;
  if (config != nullptr) {
    if (const AIDifficultyModifiers* entry = config->GetDifficulty(level)) {
      difficulty = entry->RacePerformanceModifier;
    }
  }
  float rider = 1.0f;
  // Capped at 1, so a driver's skill can make him slower than the table but not faster.
  if (IsAIDriven(physics) && m_pDriverSkills != nullptr) rider = std::min(1.0f, m_pDriverSkills->RacePerformance);
  // The factors multiply: a threshold of 0.1, a table speed of 50, a difficulty of 0.9 and the
  // rest at 1 give 0.9 * 50 * 0.9 = 40.5.
  const float result = (1.0f - params->SplineThrottle_MultTreshold) * s * reduction * difficulty * rider *
                       m_fSpeedMultiplier;
  return std::max(result, kMinTargetSpeed);
}

// The distance grows with speed: 5 nodes at standstill and a factor of 0.5 give 20 nodes at 30
// m/s. Human and AI vehicles have their own values, and a wet factor counts only if it is above
// zero.
float CZL_AIComponent::GetLookAheadNodes() const {
  const AI_Parameters* params = GetParams();
  if (params == nullptr) return 0.0f;
  const CZL_PhysicsComponent* physics = GetPhysics();
  const bool human = IsHumanDriven(physics);
  const float n = float(human ? params->PlayerNodesAtSpeedZero : params->AINodesAtSpeedZero);
  const AI_TargetDistance& distance = human ? params->PlayerTargetDistance : params->AITargetDistance;
  const float k = distance.SpeedFactorWet > 0.0f && IsWetRace() ? distance.SpeedFactorWet : distance.SpeedFactor;
  return n + k * (physics != nullptr ? physics->m_fSpeed : 0.0f);
}

// Answers 0 when there is no sample or it does not belong to the line, so the index is usable on
// any line that has samples.
int CZL_AIComponent::FollowerIndex() const {
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  const CZL_SplineInfo* sample = m_Follower.GetCurrentSample();
  if (spline == nullptr || sample == nullptr) return 0;
  const int index = spline->IndexOf(sample);
  return index >= 0 && index < spline->SampleCount ? index : 0;
}

// Puts the target the look-ahead distance beyond the follower. It returns true only when that runs
// past the end of an open line, and m_bEndReached is set to match. Without a line or a current
// sample, sample becomes null and point keeps its old value, so users must test the sample.
bool CZL_AIComponent::FindTarget(const CZL_SplineInfo*& sample, const CZL_SampledSpline*& spline, GVector3& point) {
  spline = m_Follower.GetSpline();
  sample = nullptr;
  if (spline == nullptr || spline->SampleCount <= 0 || m_Follower.GetCurrentSample() == nullptr) {
    m_bEndReached = false;
    return false;
  }
  float a = m_Follower.Fraction + GetLookAheadNodes();
  // Written as a negated test so that a NaN is caught as well. The upper limit keeps the
  // conversion to int in range.
  if (!(a >= 0.0f) || a > 1e6f) a = 0.0f;  // no look-ahead behind the vehicle
  const int whole = int(std::floor(a));
  bool pastEnd = false;
  const int index = StepAlong(*spline, FollowerIndex(), whole, pastEnd);
  sample = spline->GetSample(index);
  if (pastEnd) {
    point = sample->Point;
    m_bEndReached = true;
    return true;
  }
  bool nextPast = false;
  const int nextIndex = StepAlong(*spline, index, 1, nextPast);
  // The part after the decimal point places the target between two samples: a fraction of 0.3 and
  // 4.5 nodes give 4.8, so the point lies 0.8 of the way from the fourth sample ahead to the
  // fifth.
  const float t = a - float(whole);
  // On the last sample of an open line, or on a line of one sample, there is no next point to move
  // towards.
  if (nextPast || nextIndex == index) {
    point = sample->Point;
  } else {
    const GVector3& p = sample->Point;
    const GVector3& q = spline->GetSample(nextIndex)->Point;
    point = p + (q - p) * t;
  }
  m_bEndReached = false;
  return false;
}

// Changes the rider's line. An unknown id leaves everything as it was; force attaches the follower
// anew even when the id is the present one.
void CZL_AIComponent::SetSpline(const CObjectId& id, bool force) {
  if (id == m_CurrentSplineId && !force) return;
  const CZL_SampledSpline* spline = FindSpline(id);
  if (spline == nullptr) return;
  m_bEndReached = false;
  m_CurrentSplineId = id;
  const CZL_PhysicsComponent* physics = GetPhysics();
  const GVector3 position = physics != nullptr ? physics->m_reference.m_position : m_Follower.GetPosition();
  // Starts at the vehicle's own place; without physics the follower's last position serves, read
  // before Attach gives it a new one.
  m_Follower.Attach(spline, m_pNetwork, position);
  const CZL_SampledSpline* found = nullptr;
  // The target is found again at once, because the old sample belongs to the line just left. The
  // aim point jumps along with it.
  FindTarget(m_pTargetSample, found, m_vTargetPoint);
  m_vAimPoint = m_vTargetPoint;
}

// Puts the followers at a new place on the lines they have. pointA is the place on the rider's own
// line, pointB that on the first change line, or pointA again if there is none.
void CZL_AIComponent::ResetFollowersAt(const GVector3& position, GVector3& pointA, GVector3& pointB) {
  if (const CZL_SampledSpline* spline = FindSpline(m_CurrentSplineId)) m_Follower.Attach(spline, m_pNetwork, position);
  for (CZL_CurveFollower* follower : m_ChangeFollowers) {
    follower->Attach(follower->GetSpline(), m_pNetwork, position);
  }
  pointA = m_Follower.GetPosition();
  pointB = m_ChangeFollowers.Count() > 0 ? m_ChangeFollowers[0]->GetPosition() : pointA;
}

// ---- speed control ----

int CZL_AIComponent::ThrottleFromSpeed(float a, float v) const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  const float speed = physics != nullptr ? physics->m_fSpeed : 0.0f;
  // The negated form also gives no throttle if one of the speeds is a NaN.
  if (!(speed < v)) return 0;
  const float ramp = a * v;
  // Throttle eases off over the last share a of the target speed: with a = 0.02 and v = 50 the
  // ramp is 1 m/s, so 49.5 gives 63 of 127 and 49 or less gives the full 127.
  if (ramp > 0.0f && speed > v - ramp) return int(127.0f * ((v - speed) / ramp));
  return 127;
}

int CZL_AIComponent::BrakeFromSpeed(float v) const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  const float speed = physics != nullptr ? physics->m_fSpeed : 0.0f;
  if (!(speed > v) || speed <= 0.0f) return 0;
  // The excess as a share of the present speed: 50 against a target of 45 gives 0.1. With a
  // threshold of 0.2 that is a brake of 12, with 0.05 it is the full 127. Without parameters the
  // threshold is 0, so any excess brakes fully.
  const float k = (speed - v) / speed;
  const AI_Parameters* params = GetParams();
  const float threshold = params != nullptr ? params->SplineBrake_MultTreshold : 0.0f;
  if (k > threshold) return 127;
  return int(127.0f * k);
}

// Sets either the throttle or both brakes and does not touch the other. For an AI rider that works
// because Update clears his input before the state machine runs. At 3 m/s or less no brake is set.
void CZL_AIComponent::FollowSpeedOf(const Physics::Vehicle& other) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  if (other.m_fSpeed > physics->m_fSpeed) {
    physics->m_sInput.cThrottle = KIV::uint8(ThrottleFromSpeed(0.02f, other.m_fSpeed));
  } else if (physics->m_fSpeed > 3.0f) {
    const KIV::uint8 brake = KIV::uint8(BrakeFromSpeed(other.m_fSpeed));
    physics->m_sInput.cFrontBrake = brake;
    physics->m_sInput.cRearBrake = brake;
  }
}

// ---- control ----

void CZL_AIComponent::TakeControl(float duration) {
  (void)duration;
  // Only the control flags change here; the duration is not used, and neither the state machine
  // nor the timer of the temporary control is touched.
  if (CZL_PhysicsComponent* physics = GetPhysics()) physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
}

void CZL_AIComponent::SetIdlePlayerAutopilot(bool on) { g_idlePlayerAutopilot = on; }
bool CZL_AIComponent::IsIdlePlayerAutopilotOn() { return g_idlePlayerAutopilot; }

// Acts once, until HandIdlePlayerBack or Reset clears the mark, and only for a player on this
// machine: the configuration must say human and not remote.
void CZL_AIComponent::RideIdlePlayerOutOfBox() {
  if (!g_idlePlayerAutopilot || m_bRidingIdlePlayer) return;
  const CZL_BaseVehicle* owner = GetOwner();
  const CVehicleCfg* config = owner != nullptr ? owner->GetConfig() : nullptr;
  const KIV::uint8 configFlags = config != nullptr ? config->Flags : 0;
  if ((configFlags & CVehicleCfg::kFlagHuman) == 0 || (configFlags & CVehicleCfg::kFlagRemote) != 0) return;
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  m_bRidingIdlePlayer = true;
  g_aiComponentLog.Info("vehicle %d: the AI rides the player's bike out of his box until his pad gives input",
                        physics != nullptr ? physics->Index : m_iOwnIndex);
}

// Does nothing unless the AI really rides for an idle player, so it can be called on each input.
// The flags go back to human before the state changes.
void CZL_AIComponent::HandIdlePlayerBack() {
  if (!m_bRidingIdlePlayer) return;
  m_bRidingIdlePlayer = false;
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  g_aiComponentLog.Info("vehicle %d: the player's pad takes his bike back", physics != nullptr ? physics->Index : m_iOwnIndex);
  SetHumanControlled();
}

// Unlike TakeControl this also sets the tyres' grip boost from the track's configuration, or 1
// without one. HandBackToHuman is its counterpart and resets the boost, so the two belong
// together.
void CZL_AIComponent::TakeOverByAI() {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  const AI_Parameters* params = GetParams();
  const Track_AIConfig* track = params != nullptr ? params->TrackAIConfig : nullptr;
  physics->SetTireGripBoost(track != nullptr ? track->GetTireGripBoost(0) : 1.0f);
}

void CZL_AIComponent::HandBackToHuman() {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  physics->ResetTireGripBoost();
}

// One wheel on the ground is enough for false. A vehicle without physics or without wheels counts
// as off the ground.
bool CZL_AIComponent::AreAllWheelsOffGround() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return true;
  for (KIV::uint32 i = 0; i < physics->GetNumWheels(); ++i) {
    if (physics->GetWheel(i)->m_bOnGround) return false;
  }
  return true;
}

// Neither argument matters here: the answer is no in each case.
bool CZL_AIComponent::IsInPitZone(bool checkSides, bool requireZone) const {
  (void)checkSides;
  (void)requireZone;
  return false;
}

// The parameters live only in this call's stack frame, so a receiver has to copy what it wants to
// keep. A null node is skipped.
void CZL_AIComponent::FireVehicleEvent(EventRegistry::EventNode* node, int index) const {
  if (node == nullptr) return;
  const CZL_BaseVehicle* owner = GetOwner();
  CAbsRace::VehicleEventParams params(index, owner != nullptr ? owner->GetParticipantObjId() : CObjectId());
  node->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

// The states are told apart by name id, so the text here must match the name given to the state.
bool CZL_AIComponent::IsWaitingToRespawn() const {
  static const CObjectId waitToRespawn("WaitToRespawn");
  const GameFSMState* current = m_FSM.GetCurrentState();
  return current != nullptr && current->GetNameId() == waitToRespawn;
}

// Fires only on a real change, so repeated calls with the same value are harmless. The member is
// set before the event goes out, and a receiver that asks this rider sees the new value.
void CZL_AIComponent::SetInPitLane(bool inPitLane) {
  if (inPitLane == m_bInPitLane) return;
  m_bInPitLane = inPitLane;
  const CZL_PhysicsComponent* physics = GetPhysics();
  const int index = physics != nullptr ? physics->Index : m_iOwnIndex;
  FireVehicleEvent(inPitLane ? m_pEnterPitLaneEvent : m_pExitPitLaneEvent, index);
}

// The box and the pit share the same enter event, as they share the exit event below; a receiver
// cannot tell the two apart by it.
void CZL_AIComponent::OnEnterBox() { FireVehicleEvent(m_pEnterPitEvent, m_iOwnIndex); }
void CZL_AIComponent::OnEnterPit() { FireVehicleEvent(m_pEnterPitEvent, m_iOwnIndex); }
// The blocked count starts from zero on leaving, so earlier waiting does not count against the
// rider once he rides again.
void CZL_AIComponent::OnLeaveBox(bool toRace) {
  (void)toRace;
  m_iBlockedCounter = 0;
  FireVehicleEvent(m_pExitPitEvent, m_iOwnIndex);
}
void CZL_AIComponent::OnExitPit() {
  m_iBlockedCounter = 0;
  FireVehicleEvent(m_pExitPitEvent, m_iOwnIndex);
}

// ---- race reads ----

int CZL_AIComponent::DifficultyLevel() const {
  // A missing race or missing settings answer -1. Callers test for level >= 0 before they use it
  // as an index or look it up.
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  return settings != nullptr ? settings->DifficultyLevel : -1;
}

bool CZL_AIComponent::IsWetRace() const {
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  return settings != nullptr && settings->WetCondition;
}

const AutoBrakePars& CZL_AIComponent::BrakeHelp() const {
  // A static default, because the method returns a reference that must outlive the call.
  static const AutoBrakePars s_none;
  const AI_Parameters* params = GetParams();
  if (params == nullptr) return s_none;
  return IsHumanDriven() ? params->PlayerBrakeHelp : params->AIBrakeHelp;
}

// Without a play component this answers 0, the same as standing right on the border.
float CZL_AIComponent::LeftBorderDistance() const {
  const CZL_PlayComponent* play = GetPlay();
  return play != nullptr ? play->GetLeftMargin() : 0.0f;
}

float CZL_AIComponent::RightBorderDistance() const {
  const CZL_PlayComponent* play = GetPlay();
  return play != nullptr ? play->GetRightMargin() : 0.0f;
}

float CZL_AIComponent::NarrowerBorderDistance() const {
  const CZL_PlayComponent* play = GetPlay();
  return play != nullptr ? std::min(play->GetLeftMargin(), play->GetRightMargin()) : 0.0f;
}

float CZL_AIComponent::TrackDistance() const {
  const CZL_PlayComponent* play = GetPlay();
  return play != nullptr ? play->GetTrackPosition() : 0.0f;
}

// Takes the play component from the caller, so a loop over many vehicles looks it up only once.
// Without one the gap is 0, and TimeToCollision then judges by the vehicles' positions.
float CZL_AIComponent::GapVia(const CZL_PlayComponent* play, const CZL_PhysicsComponent& other) {
  return play != nullptr ? play->GetOpponentDistance(other.Index) : 0.0f;
}

float CZL_AIComponent::TrackGapTo(const CZL_PhysicsComponent& other) const { return GapVia(GetPlay(), other); }

// ---- update ----

void CZL_AIComponent::RestartBlockedCheck() {
  m_iFrameCounter = 0;
  m_iBlockedCounter = 0;
  // A negative distance cannot come from measuring, as UpdateBlocked stores absolute values, so it
  // serves as the mark for a restart.
  m_fCoveredDistance = -1.0f;  // the window restarts at the next update
}

// Counts the steps in a row in which the rider is too slow or covered too little ground in the
// last measured window; one good step sets the count back to 0. During the start sequence nothing
// is changed.
void CZL_AIComponent::UpdateBlocked() {
  const AI_Parameters* params = GetParams();
  CZL_PhysicsComponent* physics = GetPhysics();
  if (params == nullptr || physics == nullptr) return;
  if (m_pRace != nullptr && m_pRace->IsInStartSequence()) return;
  const bool started = m_pRace == nullptr || m_pRace->RaceStarted;
  const CZL_BaseVehicle* owner = GetOwner();
  const bool active = owner == nullptr || owner->IsActive;
  // Before the start, while inactive or in the pit lane, standing still is normal. The last
  // distance is kept up to date so that the first window afterwards begins at the right place.
  if (!started || !active || m_bInPitLane) {
    m_iFrameCounter = 0;
    m_iBlockedCounter = 0;
    m_fLastDistance = TrackDistance();
    return;
  }
  if (m_fCoveredDistance < 0.0f) {
    // A re-placed rider starts a new window from his new place; until it is measured his ride
    // is judged by his speed alone, not by the distance of the window he was moved out of.
    m_fLastDistance = TrackDistance();
    m_fCoveredDistance = params->MinDistanceCovered;
  }
  ++m_iFrameCounter;
  // The window is a time: a BlockedCheck_Count of 2 with steps of 0.02 s asks for more than 100
  // frames. A step without time measures nothing, which also avoids the division by zero.
  if (m_fDt > 0.0f && float(m_iFrameCounter) > params->BlockedCheck_Count / m_fDt) {
    m_iFrameCounter = 0;
    const float now = TrackDistance();
    float covered = now - m_fLastDistance;
    const CZL_PlayComponent* play = GetPlay();
    const float lap = play != nullptr && play->GetMainSpline() != nullptr ? play->GetMainSpline()->Length : 0.0f;
    // Crossing the line makes the distance jump back: from 3990 to 10 on a lap of 4000 gives
    // -3980, and adding the lap makes it 20. Only a drop of more than half a lap is taken for a
    // crossing, so a short roll backwards keeps its own size.
    if (lap > 0.0f && covered < -0.5f * lap) covered += lap;
    m_fCoveredDistance = std::fabs(covered);
    m_fLastDistance = now;
  }
  if (std::fabs(physics->m_fSpeed) < params->MinSpeedBlocked || m_fCoveredDistance < params->MinDistanceCovered) {
    ++m_iBlockedCounter;
  } else {
    m_iBlockedCounter = 0;
  }
}

// One step of the rider, in a fixed order: target point, target speed, blocked check, end of a
// temporary control, rider hints, then the state machine that uses them. The input is recorded
// last, once it is final.
void CZL_AIComponent::Update(KIV::int32* random, float dt) {
  const StepPlay play(*this);
  m_pRandom = random;
  m_fDt = dt;
  CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters* params = GetParams();
  // An AI rider starts each step with released controls, so a state sets only what it wants
  // pressed. A remote rider's input is left alone.
  if (IsAIDriven(physics) && !m_bIsRemote) physics->m_sInput.Clear();

  const CZL_SampledSpline* spline = nullptr;
  FindTarget(m_pTargetSample, spline, m_vTargetPoint);

  const AutoBrakePars& help = BrakeHelp();
  // An unset multiplier counts as 1.
  float m = help.IdealSpeedMultiplier > 0.0f ? help.IdealSpeedMultiplier : 1.0f;
  const CZL_SplineInfo* current = m_Follower.GetCurrentSample();
  if (params != nullptr && IsAIDriven(physics) && current != nullptr) {
    const float since = m_fClock - m_fStartClock;
    const float span = std::max(params->RubberbandMaxActivationDelay - params->RubberbandMinActivationDelay, 0.0001f);
    // The rubber band's share, from 0 to 1 between the two delays: 5 s after the start with delays
    // of 2 and 12 it is 0.3. A factor of 0.9 then gives 1 - 0.1 * 0.3 = 0.97.
    const float r = Clamp01((since - params->RubberbandMinActivationDelay) / span);
    float f = m_fRubberBandFactor;
    // On a nearly straight sample the difficulty's value stands in for the rubber band factor;
    // without a level from 0 to 9 it is 1, which changes nothing.
    if (std::fabs(current->InvRadius) < params->RubberbandMaxInvRadius) {
      const int level = DifficultyLevel();
      f = level >= 0 && level < 10 ? params->Rubberband[level].StraightSpeedMult : 1.0f;
    }
    m *= Clamp01(1.0f - (1.0f - f) * r);
  }
  const bool main = IsOnMainSpline();
  // Off the main line the speed comes straight from the table, without difficulty, skill or rubber
  // band; the multiplier below is left out there too.
  m_fTargetSpeed = GetTargetSpeed(help.TimeToLookAheadForSpeed, main);
  if (main) m_fTargetSpeed *= m;

  UpdateBlocked();

  // The hand-back comes before the tick, so the state machine already runs with the player's state
  // in the same step.
  if (m_bTemporaryControl) {
    m_fTemporaryControlTimer += dt;
    if (m_fTemporaryControlTimer > m_fTemporaryControlDuration) {
      m_bTemporaryControl = false;
      if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
      SetHumanControlled();
    }
  }
  UpdateRiderHints(random);
  if (!m_bIsRemote) m_FSM.Tick();

  if (physics != nullptr) {
    const Physics::Vehicle::Input& input = physics->m_sInput;
    // Notes the time at which a brake goes from released to pressed. It must stand before
    // m_PreviousInput is overwritten, or the change could not be seen.
    if (m_PreviousInput.cFrontBrake == 0 && input.cFrontBrake != 0) m_fFrontBrakeStart = m_fClock;
    if (m_PreviousInput.cRearBrake == 0 && input.cRearBrake != 0) m_fRearBrakeStart = m_fClock;
    m_PreviousInput = input;
  }
}

void CZL_AIComponent::SetStartMode(int mode) {
  m_iStartMode = mode;
  // Mode 2 starts the time of a temporary control afresh, so its full duration counts from this
  // call.
  if (mode == 2 && m_bTemporaryControl) m_fTemporaryControlTimer = 0.0f;
  if (mode != 0) m_bStartFlag = 0;  // the start is handled once
}

// Clears the running state for a new start and then decides who drives, from the configuration
// flags and the start type. The lines, speed tables and clock are left alone.
void CZL_AIComponent::Reset() {
  m_bStartFlag = 0;
  m_iStartMode = 0;
  m_iBlockedCounter = 0;
  m_iFrameCounter = 0;
  m_fLastDistance = 0.0f;
  m_fCoveredDistance = 0.0f;
  m_bTemporaryControl = false;
  m_fTemporaryControlTimer = 0.0f;
  m_bRidingIdlePlayer = false;
  m_bInBox = false;
  m_bInPitLane = false;
  m_pRespawnSample = nullptr;
  m_iRespawnValue = 0;
  m_pTargetVehicle = nullptr;
  m_iOvertakeSide = 0;
  m_pTargetSample = nullptr;
  m_fFrontBrakeStart = 0.0f;
  m_fRearBrakeStart = 0.0f;
  m_bNearFinishLine = false;
  m_fNearFinishLineClock = 0.0f;
  m_bBroken = false;
  m_fBrokenClock = 0.0f;
  m_bRespawning = false;
  // Only the id changes; the follower stays on its line until ResetFollowersAt or SetSpline
  // attaches it again.
  m_CurrentSplineId = GuidanceSplineId();
  if (const AI_Parameters* params = GetParams()) m_bMoveTargetAtStart = params->MoveTargetAtStart;
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  const int startType = settings != nullptr ? int(settings->StartType) : int(ENone);
  m_bInBox = startType == int(EBox);

  CZL_PhysicsComponent* physics = GetPhysics();
  const CZL_BaseVehicle* owner = GetOwner();
  const CVehicleCfg* config = owner != nullptr ? owner->GetConfig() : nullptr;
  const KIV::uint8 configFlags = config != nullptr ? config->Flags : 0;
  const bool remote = (configFlags & CVehicleCfg::kFlagRemote) != 0;
  const bool human = (configFlags & CVehicleCfg::kFlagHuman) != 0;
  // The first branch that fits wins, so this physics flag comes before anything the configuration
  // says. In each branch the control flags are set before the new state is entered.
  if (physics != nullptr && (physics->m_uiFlags & 0x8) != 0) {
    physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    SetHumanControlled();
  } else if (remote && (configFlags & 0x20) != 0) {
    if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    StartAIDriving();
  } else if (remote) {
    if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    SetRemoteGhost();
  } else if (human && startType == int(ERunning)) {
    // On a running start the AI rides the player's vehicle for kTemporaryControlSeconds; Update
    // counts the time and gives it back.
    m_bStartFlag = 1;
    m_bTemporaryControl = true;
    m_fTemporaryControlTimer = 0.0f;
    m_fTemporaryControlDuration = kTemporaryControlSeconds;
    if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    StartAIDriving();
  } else if (human && g_idlePlayerAutopilot && startType != int(EBox)) {
    // The take-over of a running start, held until the pad's first input.
    if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    // No timer runs in this case: the ride ends when HandIdlePlayerBack is called.
    m_bRidingIdlePlayer = true;
    g_aiComponentLog.Info("vehicle %d: the AI rides the player's bike until his pad gives input",
                          physics != nullptr ? physics->Index : m_iOwnIndex);
    StartAIDriving();
  } else if (human) {
    if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    // A player who starts in his box gets the enter event instead of the human state, and
    // RideIdlePlayerOutOfBox can still give him to the AI later.
    if (startType == int(EBox)) {
      OnEnterBox();
    } else {
      SetHumanControlled();
    }
  } else {
    if (physics != nullptr) physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    StartAIDriving();
  }
}

// ---- avoidance ----

namespace {
// However far he leans, a rider counts on at least this share of his braking: his stopping distance
// stays finite and he does not take every bike ahead for one to avoid.
constexpr float kMinBrakeShare = 0.5f;
// The time to collision of a bike never reached.
constexpr float kNeverCollides = 10000.0f;
// A rider reacts only to a bike he is faster than: MustReact's first test, which the search for a
// bike to avoid asks before it looks up the gap.
bool Faster(const CZL_PhysicsComponent& own, const CZL_PhysicsComponent& other) {
  return own.m_fSpeed > other.m_fSpeed;
}
}  // namespace

// Two ways to judge. Far ahead and off a straight, places are compared along the line, as the
// straight view forward would miss a bike round the bend: a gap of 30 at 40 against 30 m/s gives 3
// s. Otherwise positions and velocities are used in the rider's own axes.
float CZL_AIComponent::TimeToCollision(const CZL_PhysicsComponent& own, const CZL_PhysicsComponent& other,
                                       const CZL_AI_CollParameters& params, const CZL_PlayComponent* play, float gap) {
  const float half = params.CollisionWidth * 0.5f;
  const bool otherHuman = (other.m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
  // Far enough ahead and off a straight, the riders are compared along the line: only then is the
  // other's play component needed.
  if (gap > 15.0f && !(otherHuman && other.m_fSpeed < 10.0f)) {
    const CZL_BaseVehicle* otherOwner = other.GetOwner();
    const CZL_PlayComponent* otherPlay = otherOwner != nullptr ? CZL_PlayComponent::Of(*otherOwner) : nullptr;
    const CZL_SplineInfo* ownSample = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
    const CZL_SplineInfo* otherSample = otherPlay != nullptr ? otherPlay->GetFollower().GetCurrentSample() : nullptr;
    // A missing sample on either side counts as not straight, so the comparison along the line is
    // then used.
    const bool straight = ownSample != nullptr && otherSample != nullptr && std::fabs(ownSample->InvRadius) < 0.005f &&
                          std::fabs(otherSample->InvRadius) < 0.005f;
    if (!straight) {
      const float ownLateral = play != nullptr ? play->SideDistanceFromSpline : 0.0f;
      const float otherLateral = otherPlay != nullptr ? otherPlay->SideDistanceFromSpline : 0.0f;
      const float closing = own.m_fSpeed - other.m_fSpeed;
      // The two must be less than half the collision width apart sideways. The lower bound on the
      // closing speed keeps the division finite.
      if (closing > 0.0001f && std::fabs(ownLateral - otherLateral) < half) return gap / closing;
      return kNeverCollides;
    }
  }
  const GVector3& forward = own.m_reference.GetAxis(2);
  const GVector3& side = own.m_reference.GetAxis(0);
  const GVector3 relative = other.m_reference.m_position - own.m_reference.m_position;
  const GVector3 velocity = own.m_reference.m_linearVelocity - other.m_reference.m_linearVelocity;
  const float closingSpeed = Dot(velocity, forward);
  const float ahead = Dot(relative, forward);
  // A bike beside or behind the rider, or one that is not getting closer, cannot be run into and
  // needs no width test.
  if (closingSpeed <= 0.0001f || ahead <= 0.0f) return kNeverCollides;
  // A moving bike is looked for where it will be across the rider's way; the time is the one to
  // where it is now at the closing speed, which already counts its travel (counted twice, a bike a
  // metre ahead riding at 17 m/s was 18 m off).
  GVector3 across = relative;
  if (other.m_fSpeed > 5.0f) across = across + other.m_reference.m_linearVelocity * params.LateralForecastSecs;
  if (std::fabs(Dot(across, side)) < half) return ahead / closingSpeed;
  return kNeverCollides;
}

// Compares the time to the collision with the time needed to slow down. At 40 m/s behind a bike
// doing 30, with an aggressiveness of 0.9, 13 m/s are left to lose; at 10 m/s2 and 0.5 s in
// reserve that takes 1.8 s, so a collision in 1.5 s calls for a reaction. A higher aggressiveness
// makes the rider react later.
bool CZL_AIComponent::MustReact(const CZL_PhysicsComponent& own, const CZL_PhysicsComponent& other,
                                const CZL_AI_CollParameters& params, const CZL_PlayComponent* play, float gap,
                                std::optional<float>& brakeShare) const {
  const float t = TimeToCollision(own, other, params, play, gap);
  if (!(t > 0.0f)) return false;
  float c = params.Aggressiveness * other.m_fSpeed;
  if (m_pDriverSkills != nullptr) c *= m_pDriverSkills->Aggressivity;
  const float closing = own.m_fSpeed - c;
  // A small floor under the deceleration keeps the time finite when the capacity is 0.
  auto stoppingTime = [&](float share) {
    return closing / std::max(m_fDecelerationCapacity * share, 0.0001f) + params.SaveguardTime;
  };
  // Leaned, the brakes get only the grip the corner leaves: the rider judges his stopping by that, so
  // he sees the obstacle soon enough to go round it.
  if (!brakeShare) {
    // The share lies in [kMinBrakeShare, 1] and the stopping time is monotone in it, so it is longest
    // at one end: the least share, or the whole one when the aggression leaves the closing speed
    // below zero. A bike reached after that time needs no look at the tyres; a NaN answers no either way.
    if (!(stoppingTime(closing >= 0.0f ? kMinBrakeShare : 1.0f) > t)) return false;
    // Kept in the caller's optional, so a search over many bikes asks the tyres at most once; the
    // rider's own lean is the same for each of them.
    brakeShare = std::clamp(BrakeShareLeftByLean(own), kMinBrakeShare, 1.0f);
  }
  return stoppingTime(*brakeShare) > t;
}

// Returns the first bike in list order that calls for a reaction; the gaps are not compared with
// each other. Null means nothing to avoid, or no physics or parameters, or one of the two flags
// tested below is set.
const CZL_PhysicsComponent* CZL_AIComponent::FindVehicleToAvoid() const {
  const CZL_PhysicsComponent* own = GetPhysics();
  const AI_Parameters* params = GetParams();
  if (own == nullptr || params == nullptr || (own->m_uiFlags & ((1u << 10) | (1u << 14))) != 0) return nullptr;
  const CZL_PlayComponent* play = GetPlay();  // once for the field (TrackGapTo's lookup)
  std::optional<float> brakeShare;           // likewise
  const CZL_PhysicsComponent* const* vehicles = m_ppVehicles;
  const int count = m_iVehicleCount, ownIndex = m_iOwnIndex;
  for (int i = 0; i < count; ++i) {
    const CZL_PhysicsComponent* other = vehicles[i];
    // Most bikes are not slower: that test first. The rider's own bike, wherever the list holds it,
    // never passes it (no speed is above itself); the own slot is skipped whatever it holds.
    if (other == nullptr || !Faster(*own, *other) || i == ownIndex) continue;
    const float gap = GapVia(play, *other);
    // Bikes well behind or very far ahead are left out before the dearer test; the small negative
    // limit still lets in one that is nearly alongside.
    if (!(gap > -5.0f && gap < 500.0f)) continue;
    const bool human = (other->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
    // The limits depend on who rides the other bike, so AI riders can keep a different distance
    // from humans than from each other.
    const CZL_AI_CollParameters& collision = human ? params->HumanCollisionParams : params->AICollisionParams;
    if (MustReact(*own, *other, collision, play, gap, brakeShare)) return other;
  }
  return nullptr;
}

// The same test for a single bike. It repeats the speed comparison that the search makes
// beforehand, since the inner test relies on it having been made.
bool CZL_AIComponent::MustReact(const CZL_PhysicsComponent& other, const CZL_AI_CollParameters& params) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  if (own == nullptr || !Faster(*own, other)) return false;
  std::optional<float> brakeShare;
  const CZL_PlayComponent* play = GetPlay();
  return MustReact(*own, other, params, play, GapVia(play, other), brakeShare);
}

// The side axis' y is the sine of the lean, and its tangent divided by the grip is the share the
// corner takes: a sine of 0.6 gives 0.75, and with a grip of 1.2 there remains 1 - 0.625 = 0.375.
// Steep leans go below zero, so the caller clamps the result.
float CZL_AIComponent::BrakeShareLeftByLean(const CZL_PhysicsComponent& physics) {
  float grip[4];
  physics.GetTyreGripOnTerrain(grip, CObjectId());
  const float mu = grip[0] > 0.0f ? grip[0] : 1.0f;
  // Held under 1 so that the root in the next line does not become zero.
  const float sinLean = std::clamp(std::fabs(physics.m_reference.GetAxis(0).y), 0.0f, 0.999f);
  return 1.0f - sinLean / std::sqrt(1.0f - sinLean * sinLean) / mu;
}

float CZL_AIComponent::TimeToCollision(const CZL_PhysicsComponent& other, const CZL_AI_CollParameters& params) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  // Without its own physics the rider cannot hit anything, so this gives the same answer as for a
  // bike never reached.
  if (own == nullptr) return kNeverCollides;
  const CZL_PlayComponent* play = GetPlay();
  return TimeToCollision(*own, other, params, play, GapVia(play, other));
}

// ---- state record ----

void CZL_AIComponent::WriteState(NET::BitStream& stream) const {
  NET::BitRun run(stream);
  WriteFields(run);
}

// The fields have no names or lengths in the stream, so order and widths must match ReadState
// exactly; a change here needs the same change there. Bits and words alternate, so even a single
// flag moves everything after it.
void CZL_AIComponent::WriteFields(NET::BitRun& run) const {
  // The current state's record comes after the fields below; its object lies apart and is asked for
  // ahead.
  __builtin_prefetch(m_FSM.GetCurrentState());
  const auto bits = [](float value) { return std::bit_cast<KIV::uint32>(value); };
  run.UInt32s({KIV::uint32(m_iBlockedCounter), KIV::uint32(m_iFrameCounter), bits(m_fLastDistance),
               bits(m_fCoveredDistance)});
  run.Bit(m_bInBox);
  run.Bit(m_bInPitLane);
  run.Real(m_fClock);
  CZL_CurveFollowerState follower;
  m_Follower.SaveState(follower);
  // Fifteen bits hold indices up to 32767. An index of -1 would be sent as 32767, which the reader
  // refuses on any line with fewer samples than that.
  run.UIntBits(KIV::uint32(follower.SampleIndex) & 0x7FFFu, 15);
  const KIV::uint64 splineId = m_CurrentSplineId.ToUInt64();  // low half, then high half
  run.UInt32s({bits(follower.Position.x), bits(follower.Position.y), bits(follower.Position.z),
               bits(follower.Direction.x), bits(follower.Direction.y), bits(follower.Direction.z),
               bits(follower.DistanceToEnd), bits(follower.Fraction), static_cast<KIV::uint32>(splineId),
               static_cast<KIV::uint32>(splineId >> 32)});
  run.Bit(m_bTemporaryControl);
  // The timer follows only if the flag is set, so the length of the record varies; the reader
  // decides by the same flag.
  if (m_bTemporaryControl) run.Real(m_fTemporaryControlTimer);
  // The state writes its own fields in the middle of the record, and its reader has to consume
  // exactly as many.
  m_FSM.WriteCurrentState(run);
  // After the aim point the four input bytes in order, as one field of four bytes lowest first.
  run.UInt32s({bits(m_fFrontBrakeStart), bits(m_fRearBrakeStart), bits(m_vAimPoint.x), bits(m_vAimPoint.y),
               bits(m_vAimPoint.z),
               KIV::uint32(m_PreviousInput.cFrontBrake) | KIV::uint32(m_PreviousInput.cRearBrake) << 8 |
                   KIV::uint32(m_PreviousInput.cThrottle) << 16 |
                   KIV::uint32(KIV::uint8(m_PreviousInput.cSteer)) << 24,
               bits(m_SteerSpeedDir.m_fTotalError), bits(m_SteerSpeedDir.m_fPrevError),
               bits(m_SteerSpeedDir.m_fPrevOutput), bits(m_SteerDirection.m_fTotalError),
               bits(m_SteerDirection.m_fPrevError), bits(m_SteerDirection.m_fPrevOutput),
               bits(m_SteerLateralDist.m_fTotalError), bits(m_SteerLateralDist.m_fPrevError),
               bits(m_SteerLateralDist.m_fPrevOutput), bits(m_fLateralOffset), bits(m_fTargetSpeed),
               bits(m_fPreTurnLegOutAmount), bits(m_fPreTurnFootOutAmount)});
  run.Bit(m_bNearFinishLine);
  run.Real(m_fNearFinishLineClock);
  run.Bit(m_bBroken);
  run.Real(m_fBrokenClock);
  run.Bit(m_bRespawning);
}

// Takes the fields in the order of WriteFields. It stops early on a failed read, and what was
// taken over until then stays, so a failed call leaves the rider partly updated.
void CZL_AIComponent::ReadState(NET::BitStream& stream) {
  m_iBlockedCounter = stream.ReadUInt32();
  m_iFrameCounter = stream.ReadUInt32();
  m_fLastDistance = stream.ReadFloat();
  m_fCoveredDistance = stream.ReadFloat();
  m_bInBox = stream.ReadBit();
  // Held back until the end: SetInPitLane may fire an event, and that should happen only once the
  // whole record was read.
  const bool inPitLane = stream.ReadBit();
  m_fClock = stream.ReadFloat();
  CZL_CurveFollowerState follower;
  follower.SampleIndex = KIV::int32(stream.ReadUIntBits(15));
  stream.ReadBlock12(&follower.Position);
  stream.ReadBlock12(&follower.Direction);
  follower.DistanceToEnd = stream.ReadFloat();
  follower.Fraction = stream.ReadFloat();
  const CObjectId splineId = CObjectId::FromUInt64(stream.ReadUInt64());
  // Checked before the line is changed, so that an id made of missing data does not move the
  // rider.
  if (stream.HasFailed()) return;
  // Must come before LoadState: SetSpline attaches the follower at the vehicle's place, and the
  // record's exact place is then put over it. The aim point it sets is replaced further down too.
  if (splineId != m_CurrentSplineId) SetSpline(splineId, false);
  if (const CZL_SampledSpline* spline = FindSpline(m_CurrentSplineId)) {
    // A sample beyond the spline is a damaged record: the follower stays where it is.
    if (follower.SampleIndex < spline->SampleCount) m_Follower.LoadState(follower, spline, m_pNetwork);
  }
  m_bTemporaryControl = stream.ReadBit();
  // Without the flag no timer was sent, so nothing may be read here, and the old value stays.
  m_fTemporaryControlTimer = m_bTemporaryControl ? stream.ReadFloat() : m_fTemporaryControlTimer;
  if (m_bTemporaryControl) {
    if (CZL_PhysicsComponent* physics = GetPhysics()) physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  }
  // If the state cannot be read, the place of the next field in the stream is unknown, so the rest
  // is not touched.
  if (!m_FSM.ReadCurrentState(stream)) return;
  m_fFrontBrakeStart = stream.ReadFloat();
  m_fRearBrakeStart = stream.ReadFloat();
  m_vAimPoint.x = stream.ReadFloat();
  m_vAimPoint.y = stream.ReadFloat();
  m_vAimPoint.z = stream.ReadFloat();
  // Four single bytes, which the writer packs into one word lowest first: brakes 1 and 2, throttle
  // 3 and steering -1 are sent as 0xFF030201.
  m_PreviousInput.cFrontBrake = stream.ReadUInt8();
  m_PreviousInput.cRearBrake = stream.ReadUInt8();
  m_PreviousInput.cThrottle = stream.ReadUInt8();
  m_PreviousInput.cSteer = KIV::int8(stream.ReadUInt8());
  // The order of the three controllers is that of the writer's list, which spells out their
  // members instead of calling their WriteState.
  m_SteerSpeedDir.ReadState(stream);
  m_SteerDirection.ReadState(stream);
  m_SteerLateralDist.ReadState(stream);
  m_fLateralOffset = stream.ReadFloat();
  m_fTargetSpeed = stream.ReadFloat();
  m_fPreTurnLegOutAmount = stream.ReadFloat();
  m_fPreTurnFootOutAmount = stream.ReadFloat();
  m_bNearFinishLine = stream.ReadBit();
  m_fNearFinishLineClock = stream.ReadFloat();
  m_bBroken = stream.ReadBit();
  m_fBrokenClock = stream.ReadFloat();
  m_bRespawning = stream.ReadBit();
  if (!stream.HasFailed()) SetInPitLane(inPitLane);
}

// ---- metadata ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_AIComponent::PIDController::GetMetadata() {
  using C = CZL_AIComponent::PIDController;
  // Offsets and sizes are taken from the class itself, so moving a member needs no change here; a
  // renamed one must be changed in both its text and its offsetof.
  return DescribeClass<C, 8>({"PIDController", nullptr, CObjectId::ValueOfName("PIDController"), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("m_fProportionalParam", offsetof(C, m_fProportionalParam), sizeof(GReal));
                               p.Add<GReal>("m_fIntegralParam", offsetof(C, m_fIntegralParam), sizeof(GReal));
                               p.Add<GReal>("m_fDerivativeParam", offsetof(C, m_fDerivativeParam), sizeof(GReal));
                               p.Add<GReal>("m_fMaxError", offsetof(C, m_fMaxError), sizeof(GReal));
                               p.Add<GReal>("m_fMaxDeltaOutput", offsetof(C, m_fMaxDeltaOutput), sizeof(GReal));
                               p.Add<GReal>("m_fTotalError", offsetof(C, m_fTotalError), sizeof(GReal));
                               p.Add<GReal>("m_fPrevError", offsetof(C, m_fPrevError), sizeof(GReal));
                               p.Add<GReal>("m_fPrevOutput", offsetof(C, m_fPrevOutput), sizeof(GReal));
                             });
}

KIV::Metadata::Class* CZL_AIComponent::GetMetadata() {
  using C = CZL_AIComponent;
  // Describes the component on top of its base class. Only the members listed here are visible by
  // name; the rest of the running state travels through WriteFields alone.
  return DescribeClass<C, 8, kNotCreatable>(
      {"AIComponent", GameObjectComponent::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        // The entry describes the pointer, not the parameters behind it, hence the size of a
        // pointer.
        p.Add<AI_Parameters*>("m_poAIParams", offsetof(C, m_poAIParams), sizeof(void*));
        p.Add<PIDController>("m_SteerSpeedDir", offsetof(C, m_SteerSpeedDir), sizeof(PIDController));
        p.Add<PIDController>("m_SteerDirection", offsetof(C, m_SteerDirection), sizeof(PIDController));
        p.Add<PIDController>("m_SteerLateralDist", offsetof(C, m_SteerLateralDist), sizeof(PIDController));
        p.Add<const Driver_AIConfig*>("m_pDriverSkills", offsetof(C, m_pDriverSkills), sizeof(void*));
        p.Add<GReal>("m_fPreTurnLegOutAmount", offsetof(C, m_fPreTurnLegOutAmount), sizeof(GReal));
        p.Add<GReal>("m_fPreTurnFootOutAmount", offsetof(C, m_fPreTurnFootOutAmount), sizeof(GReal));
        p.Add<GBool>("m_bIsRemote", offsetof(C, m_bIsRemote), sizeof(GBool));
      });
}

#pragma GCC diagnostic pop

// The component's classes are built before the program's entry.
extern const KIV::Metadata::Class* const g_forcedAIComponentClasses[];
// A const array at namespace scope is private to its source file in C++; the extern declaration
// above makes it visible to the linker. Its initialisers call GetMetadata, which builds the
// descriptions as a side effect.
const KIV::Metadata::Class* const g_forcedAIComponentClasses[] = {
    CZL_AIComponent::PIDController::GetMetadata(),
    CZL_AIComponent::GetMetadata(),
};
