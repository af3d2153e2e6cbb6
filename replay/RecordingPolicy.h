#pragma once
// Recording policies: in which frames an element stores a sample of its recordable. Every n-th frame,
// whenever the state changed (with a refresh every 480 frames), when the race reaches a given phase,
// when the local player's bike takes a hard hit, or an "and" / "or" of two policies.
//
// An element calls, once per frame and in this order, Update, ShouldRecord and Reset. The event-driven
// policies latch an event from the moment it arrives until the Reset of the frame that saw it.
// Policies are reflected classes created by class name from the replay settings and owned by their
// element properties record.
//
// The policies that also observe something list RecordingPolicy as their first base, so that the
// object the reflection creates is also the policy an owner's pointer holds.
#include "genericlib/IObject.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"

class CAbsRace;
enum EOldRaceState : KIV::int32;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Replay {

class RecordableState;

class RecordingPolicy {
 public:
  // What the element hands to Update: the frame, the state it stored last and the state it would
  // store now (either may be missing).
  struct FrameRecord {
    KIV::uint32 frame = 0;
    const RecordableState* last = nullptr;
    const RecordableState* candidate = nullptr;
  };

  RecordingPolicy() = default;
  RecordingPolicy(const RecordingPolicy&) = delete;
  RecordingPolicy& operator=(const RecordingPolicy&) = delete;

  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual ~RecordingPolicy() = default;
  virtual void Update(const FrameRecord& record) = 0;
  virtual bool ShouldRecord() = 0;
  virtual void Reset() = 0;
  virtual void Bind(CAbsRace*) {}

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

class PolicyOperator {
 public:
  PolicyOperator() = default;
  PolicyOperator(const PolicyOperator&) = delete;
  PolicyOperator& operator=(const PolicyOperator&) = delete;

  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual ~PolicyOperator() = default;
  virtual bool Combine(RecordingPolicy& first, RecordingPolicy& second) = 0;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

// Either answer; the second policy is not asked when the first says yes.
class PolicyOr : public PolicyOperator {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  bool Combine(RecordingPolicy& first, RecordingPolicy& second) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

// Both answers; the second policy is not asked when the first says no.
class PolicyAnd : public PolicyOperator {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  bool Combine(RecordingPolicy& first, RecordingPolicy& second) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

// Two policies and the operator that combines their answers; owns all three. A record without one of
// them never records.
class ComposedPolicy : public RecordingPolicy {
 public:
  ComposedPolicy() = default;
  ~ComposedPolicy() override;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(const FrameRecord& record) override;
  bool ShouldRecord() override;
  void Reset() override;
  void Bind(CAbsRace* race) override;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  PolicyOperator* m_pOperator = nullptr;  // "PolicyOperator", owned
  RecordingPolicy* m_pFirst = nullptr;    // "FirstPolicy", owned
  RecordingPolicy* m_pSecond = nullptr;   // "SecondPolicy", owned
};

// Frames 1, n + 1, 2n + 1 ...; an interval of 0 never records.
class ConstantFrameRatePolicy : public RecordingPolicy {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(const FrameRecord& record) override;
  bool ShouldRecord() override { return m_bRecord; }
  void Reset() override {}

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::uint32 FrameInterval = 0;  // "FrameInterval"
  bool m_bRecord = false;
};

// When nothing is stored yet, the state changed, or at frames 1, 481, 961 ... whatever the states.
class OnChangePolicy : public RecordingPolicy {
 public:
  static constexpr KIV::uint32 kRefreshFrames = 480;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(const FrameRecord& record) override;
  bool ShouldRecord() override { return m_bRecord; }
  void Reset() override { m_bRecord = false; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bRecord = false;
};

// When the current race enters the configured old race state (its notification 228).
class RaceEventPolicy : public RecordingPolicy, public IObject {
 public:
  static constexpr int kRaceStateChanged = 228;

  RaceEventPolicy() = default;
  // Leaves the race's observers (IObject's destructor takes it out of every list it is in, which
  // needs no live race).
  ~RaceEventPolicy() override = default;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(const FrameRecord&) override {}
  bool ShouldRecord() override { return m_bRecord; }
  void Reset() override { m_bRecord = false; }
  // Observes the race; a second bind to the same race adds nothing, another race replaces the first.
  void Bind(CAbsRace* race) override;
  void OnNotify(IObject* source, int code, int value) override;

  CAbsRace* GetRace() const { return m_pRace; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bRecord = false;
  EOldRaceState RaceState = static_cast<EOldRaceState>(0);  // "RaceState", ERaceState_NotValid
  CAbsRace* m_pRace = nullptr;                     // not owned
};

// When the first local human vehicle reports a collision whose impulse is above the threshold.
class OnImpulsePolicy : public RecordingPolicy, public Physics::VehicleCollisionsObserver {
 public:
  OnImpulsePolicy() : m_Subscription(this) {}
  // The subscription ends with the policy.
  ~OnImpulsePolicy() override = default;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Update(const FrameRecord&) override {}
  bool ShouldRecord() override { return m_bRecord; }
  void Reset() override { m_bRecord = false; }
  // Subscribes to the collisions of the race's first local human vehicle; nothing without one.
  void Bind(CAbsRace* race) override;
  void OnCollision(const Physics::CollisionInfo& collision) override;

  bool IsSubscribed() const { return m_Subscription.IsSubscribed(); }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bRecord = false;
  float ImpulseThreshold = 0.0f;  // "ImpulseThreshold"
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_Subscription;
};

}  // namespace Replay
