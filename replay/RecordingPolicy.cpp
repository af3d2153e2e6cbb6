/*
 * Decides, frame by frame, whether a replay element stores a sample, and describes the policy
 * classes to the reflection system. Frame-driven policies work out their answer in Update, while
 * event-driven ones set a flag in a callback that waits for ShouldRecord and is cleared by Reset.
 * A composed policy forwards every step to its two children and lets an operator merge their
 * answers. Bind must come first for the policies that listen to a race or a vehicle, or their flag
 * is never set. The metadata functions at the end expose the fields that settings can fill.
 */
#include "replay/RecordingPolicy.h"
#include "replay/ReplayMetadata.h"

#include <cstddef>

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "physics/pilot/CollisionInfo.h"
#include "replay/RecordableState.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace Replay {

// ---- combiners --------------------------------------------------------------------------------------

bool PolicyOr::Combine(RecordingPolicy& first, RecordingPolicy& second) {
  // The second call may be skipped, so ShouldRecord must stay a plain query: work done there would
  // not happen on every frame.
  return first.ShouldRecord() || second.ShouldRecord();
}

bool PolicyAnd::Combine(RecordingPolicy& first, RecordingPolicy& second) {
  return first.ShouldRecord() && second.ShouldRecord();
}

// Deletes what the three properties flagged as owned below point to, so one child must not be
// shared between two composed policies.
ComposedPolicy::~ComposedPolicy() {
  MemDelete(m_pOperator);
  MemDelete(m_pFirst);
  MemDelete(m_pSecond);
}

// Both children are updated whatever the operator will ask, so neither answers from an earlier
// frame.
void ComposedPolicy::Update(const FrameRecord& record) {
  if (m_pFirst != nullptr) m_pFirst->Update(record);
  if (m_pSecond != nullptr) m_pSecond->Update(record);
}

bool ComposedPolicy::ShouldRecord() {
  if (m_pOperator == nullptr || m_pFirst == nullptr || m_pSecond == nullptr) return false;
  return m_pOperator->Combine(*m_pFirst, *m_pSecond);
}

// Also clears a child the operator did not ask. With an "or" whose first policy says yes, an event
// latched by the second ends with this frame instead of causing another sample in the next.
void ComposedPolicy::Reset() {
  if (m_pFirst != nullptr) m_pFirst->Reset();
  if (m_pSecond != nullptr) m_pSecond->Reset();
}

void ComposedPolicy::Bind(CAbsRace* race) {
  if (m_pFirst != nullptr) m_pFirst->Bind(race);
  if (m_pSecond != nullptr) m_pSecond->Bind(race);
}

// ---- frame-driven policies ----------------------------------------------------------------------

void ConstantFrameRatePolicy::Update(const FrameRecord& record) {
  // An interval of 1 needs its own case because a remainder by 1 is always 0, never 1, and 0 is
  // ruled out before it could divide. An interval of 3 records frames 1, 4, 7. The flag is
  // computed anew each time, which is why Reset has nothing to clear.
  m_bRecord = FrameInterval == 1 || (FrameInterval != 0 && record.frame % FrameInterval == 1);
}

void OnChangePolicy::Update(const FrameRecord& record) {
  // The null tests come first so that NotEquals has two states to compare. The refresh applies
  // even to equal states: 481 % 480 is 1, so frame 481 records.
  m_bRecord = record.last == nullptr || record.candidate == nullptr || record.last->NotEquals(*record.candidate) ||
              record.frame % kRefreshFrames == 1;
}

// ---- event-driven policies ----------------------------------------------------------------------

void RaceEventPolicy::Bind(CAbsRace* race) {
  if (race == m_pRace) {
    if (race != nullptr) race->AddObserver(this);  // held once: adds nothing when already there
    return;
  }
  // Calls into the previous race, so that race must still exist when another one, or null, is
  // bound.
  if (m_pRace != nullptr) m_pRace->RemoveObserver(this);
  m_pRace = race;
  if (race != nullptr) race->AddObserver(this);
}

// Compares the sender with the race that is current now, not with m_pRace, so a notification from
// a bound race that is no longer current is ignored. The cast makes both sides IObject pointers,
// the type the source arrives as. The flag is only ever raised here; a later change to another
// state in the same frame does not withdraw it.
void RaceEventPolicy::OnNotify(IObject* source, int code, int value) {
  CAbsRace* current = GetCurrentRace();
  if (current == nullptr || source != static_cast<IObject*>(current)) return;
  if (code == kRaceStateChanged && value == static_cast<int>(RaceState)) m_bRecord = true;
}

// Any missing link from race to physics component ends the bind quietly and leaves an existing
// subscription as it was. Binding before the local vehicle exists therefore subscribes to nothing,
// and Bind has to be called again later.
void OnImpulsePolicy::Bind(CAbsRace* race) {
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  CZL_BaseVehicle* local = manager != nullptr ? manager->FindFirstLocalVehicle() : nullptr;
  CZL_PhysicsComponent* physics = local != nullptr ? local->GetPhysicsComponent() : nullptr;
  if (physics == nullptr) return;
  // A subscription holds one publisher: binding again to the same vehicle attaches nothing new.
  physics->SubscribeCollisionsObserver(m_Subscription);
}

void OnImpulsePolicy::OnCollision(const Physics::CollisionInfo& collision) {
  // Strictly above: with a threshold of 5, an impulse of 5 is ignored and 5.5 latches. The default
  // threshold of 0 accepts every positive impulse.
  if (static_cast<double>(collision.impulse) > static_cast<double>(ImpulseThreshold)) m_bRecord = true;
}

// ---- identifiers --------------------------------------------------------------------------------

#define ZEPH_REPLAY_POLICY_ID(Class)                                \
  const KIV::uint64& Class::GetStaticClassID() {                    \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(#Class); \
    return s_id;                                                    \
  }
// Each use defines the class's id as a function-local static, computed on the first call. That
// keeps it valid for the metadata globals below, which ask for it during static initialization.
// The hashed name is the bare class name, without the "Replay::" that the metadata names carry.
ZEPH_REPLAY_POLICY_ID(RecordingPolicy)
ZEPH_REPLAY_POLICY_ID(PolicyOperator)
ZEPH_REPLAY_POLICY_ID(PolicyOr)
ZEPH_REPLAY_POLICY_ID(PolicyAnd)
ZEPH_REPLAY_POLICY_ID(ComposedPolicy)
ZEPH_REPLAY_POLICY_ID(ConstantFrameRatePolicy)
ZEPH_REPLAY_POLICY_ID(OnChangePolicy)
ZEPH_REPLAY_POLICY_ID(RaceEventPolicy)
ZEPH_REPLAY_POLICY_ID(OnImpulsePolicy)
#undef ZEPH_REPLAY_POLICY_ID

// ---- reflection ---------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RecordingPolicy::GetMetadata() {
  using P = RecordingPolicy;
  // Not creatable because the class is abstract. ClassID is read through the virtual getter, so an
  // object seen through a base pointer reports its own class's id.
  return DescribeClass<P, 1, kNotCreatable>({"Replay::RecordingPolicy", nullptr, GetStaticClassID(), "ClassID"},
                                            [](ClassProperties& p) { p.AddGetter<GUInt64, P>("ClassID", &P::GetClassID); });
}

KIV::Metadata::Class* PolicyOperator::GetMetadata() {
  using P = PolicyOperator;
  return DescribeClass<P, 1, kNotCreatable>({"Replay::PolicyOperator", nullptr, GetStaticClassID(), "ClassID"},
                                            [](ClassProperties& p) { p.AddGetter<GUInt64, P>("ClassID", &P::GetClassID); });
}

KIV::Metadata::Class* PolicyOr::GetMetadata() {
  // Asking the parent for its metadata here means the base is described before the derived class,
  // whichever function runs first.
  return DescribeClass<PolicyOr>({"Replay::PolicyOr", PolicyOperator::GetMetadata(), GetStaticClassID(), "ClassID"});
}

KIV::Metadata::Class* PolicyAnd::GetMetadata() {
  return DescribeClass<PolicyAnd>({"Replay::PolicyAnd", PolicyOperator::GetMetadata(), GetStaticClassID(), "ClassID"});
}

KIV::Metadata::Class* ComposedPolicy::GetMetadata() {
  using P = ComposedPolicy;
  return DescribeClass<P, 3>({"Replay::ComposedPolicy", RecordingPolicy::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               // The owned flag on these three pointers has to agree with the
                               // destructor, which deletes them.
                               p.Add<PolicyOperator*>("PolicyOperator", offsetof(P, m_pOperator), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                               p.Add<RecordingPolicy*>("FirstPolicy", offsetof(P, m_pFirst), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                               p.Add<RecordingPolicy*>("SecondPolicy", offsetof(P, m_pSecond), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                             });
}

KIV::Metadata::Class* ConstantFrameRatePolicy::GetMetadata() {
  using P = ConstantFrameRatePolicy;
  return DescribeClass<P, 1>(
      {"Replay::ConstantFrameRatePolicy", RecordingPolicy::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GInt>("FrameInterval", offsetof(P, FrameInterval), sizeof(GInt)); });
}

KIV::Metadata::Class* OnChangePolicy::GetMetadata() {
  // Has no properties: the refresh period is a compile-time constant that settings cannot change.
  return DescribeClass<OnChangePolicy>(
      {"Replay::OnChangePolicy", RecordingPolicy::GetMetadata(), GetStaticClassID(), "ClassID"});
}

KIV::Metadata::Class* RaceEventPolicy::GetMetadata() {
  using P = RaceEventPolicy;
  return DescribeClass<P, 1>({"Replay::RaceEventPolicy", RecordingPolicy::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<EOldRaceState>("RaceState", offsetof(P, RaceState), sizeof(EOldRaceState));
                             });
}

KIV::Metadata::Class* OnImpulsePolicy::GetMetadata() {
  using P = OnImpulsePolicy;
  return DescribeClass<P, 1>({"Replay::OnImpulsePolicy", RecordingPolicy::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               // Only the threshold is exposed; the latch and the subscription are
                               // run-time state.
                               p.Add<GReal>("ImpulseThreshold", offsetof(P, ImpulseThreshold), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

// These initializers run the descriptions during static initialization. Their order does not
// matter, since each derived class fetches its parent's metadata itself. A new policy class needs
// its own line here to be described at that point.
KIV::Metadata::Class* g_pRecordingPolicyMetadata = RecordingPolicy::GetMetadata();
KIV::Metadata::Class* g_pPolicyOperatorMetadata = PolicyOperator::GetMetadata();
KIV::Metadata::Class* g_pRaceEventPolicyMetadata = RaceEventPolicy::GetMetadata();
KIV::Metadata::Class* g_pConstantFrameRatePolicyMetadata =
    ConstantFrameRatePolicy::GetMetadata();
KIV::Metadata::Class* g_pPolicyOrMetadata = PolicyOr::GetMetadata();
KIV::Metadata::Class* g_pPolicyAndMetadata = PolicyAnd::GetMetadata();
KIV::Metadata::Class* g_pComposedPolicyMetadata = ComposedPolicy::GetMetadata();
KIV::Metadata::Class* g_pOnChangePolicyMetadata = OnChangePolicy::GetMetadata();
KIV::Metadata::Class* g_pOnImpulsePolicyMetadata = OnImpulsePolicy::GetMetadata();

}  // namespace Replay
