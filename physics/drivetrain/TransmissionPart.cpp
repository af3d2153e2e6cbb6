/*
 * Builds a drive tree from nested property records and runs it: inner nodes are differentials that
 * split torque or angular impulse between two children, and leaves pass it to a vehicle's wheels.
 * CreatePart walks the records downwards and yields either a complete tree or null. At run time
 * torque and impulses flow down, while speed, slip, inertia and reaction torque are combined on
 * the way up. The state a differential keeps between calls is mainly its balance, the share given
 * to the second child, which is also what it puts on the network. Live parts keep pointers to
 * their records, so the records must outlive the tree.
 */
#include "physics/drivetrain/TransmissionPart.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Wheel.h"

namespace Physics {

namespace {

// The context is a function-local static, so it is built at the first warning and does not depend
// on the order in which other statics are initialised.
const KIV::LogContext& TransmissionLog() {
  static const KIV::LogContext s_log("/Libs/Physics/Transmission");
  return s_log;
}

void DeletePart(TransmissionPart* part) {
  if (part != nullptr) MemDelete(part);
}

}  // namespace

PHYSICS_STATIC_CLASS_ID(TransmissionPart, "TransmissionPart")
PHYSICS_STATIC_CLASS_ID(WheelTransmissionPart, "WheelTransmissionPart")
PHYSICS_STATIC_CLASS_ID(Differential, "Differential")
PHYSICS_STATIC_CLASS_ID(TransmissionPart::Properties, "TransmissionPart::Properties")
PHYSICS_STATIC_CLASS_ID(WheelTransmissionPart::Properties, "WheelTransmissionPart::Properties")
PHYSICS_STATIC_CLASS_ID(Differential::Properties, "Differential::Properties")

TransmissionPart::Properties* WheelTransmissionPart::Properties::Clone() const {
  // Fields are copied by hand: a new field in this record must be added here too, or clones
  // silently fall back to its default.
  Properties* copy = MemNew<Properties>();
  if (copy != nullptr) copy->wheel = wheel;
  return copy;
}

// ---- Wheel leaf

float WheelTransmissionPart::GetAngularVelocity() const { return m_wheel->m_sData.fRotSpeed; }

// The sign is dropped because ComputeBalance adds the slips of both sides; a spinning and a
// braking wheel would otherwise cancel out.
float WheelTransmissionPart::GetSlip() const { return std::fabs(m_wheel->m_fSlipRatio); }

// A wheel without a bound record counts as having no inertia, which SetAngularMomentum then treats
// as unable to take a momentum.
float WheelTransmissionPart::GetInertia() const {
  return m_wheel->m_poProperties != nullptr ? m_wheel->m_poProperties->fInertia : 0.0f;
}

float WheelTransmissionPart::GetReactionTorque() const { return -m_wheel->m_fTorque; }

// Accumulates instead of assigning, so that the drive share and the coupling torque from
// Differential::Update both reach the wheel.
void WheelTransmissionPart::AddTorque(float torque) { m_wheel->m_fTorque += torque; }

void WheelTransmissionPart::SetAngularMomentum(float momentum) {
  const float inertia = GetInertia();
  // A wheel without inertia cannot take a momentum: its spin stays.
  if (inertia > 0.0f) m_wheel->m_sData.fRotSpeed = momentum / inertia;
}

TransmissionPart* WheelTransmissionPart::Properties::CreatePart(Vehicle& vehicle) const {
  // The sign is tested before the cast: -1 would turn into 4294967295 as an unsigned index.
  Wheel* driven = wheel >= 0 ? vehicle.GetWheel(static_cast<KIV::uint32>(wheel)) : nullptr;
  if (driven == nullptr) {
    TransmissionLog().Warning("transmission names wheel %d of a vehicle with %u wheels: no drive tree", wheel,
                              vehicle.GetNumWheels());
    return nullptr;
  }
  return MemNew<WheelTransmissionPart>(driven);
}

// ---- Differential

Differential::Differential(const Properties* properties, TransmissionPart* first, TransmissionPart* second)
    : m_properties(properties), m_firstItem(first), m_secondItem(second) {}

// The differential owns both children, so deleting the root part takes the whole tree with it.
Differential::~Differential() {
  DeletePart(m_secondItem);
  DeletePart(m_firstItem);
}

// The input side turns at the mean of the two outputs: 10 and 20 rad/s give 15. Neither child is
// tested for null here or in the other methods; CreatePart only builds a differential when both
// exist.
float Differential::GetAngularVelocity() const {
  return (m_firstItem->GetAngularVelocity() + m_secondItem->GetAngularVelocity()) / 2.0f;
}

float Differential::GetSlip() const { return (m_firstItem->GetSlip() + m_secondItem->GetSlip()) / 2.0f; }

float Differential::GetInertia() const { return m_firstItem->GetInertia() + m_secondItem->GetInertia(); }

float Differential::GetReactionTorque() const {
  return m_firstItem->GetReactionTorque() + m_secondItem->GetReactionTorque();
}

// Returns the second child's share, from 0 to 1 for sensible records. Negative torque, as in
// engine braking, uses the separate release pair of values. Without a positive limit the split is
// fixed at the base value.
float Differential::ComputeBalance(bool negative) const {
  const Properties& p = *m_properties;
  const float base = negative ? p.ReleaseBalance : p.Balance;
  const float limit = negative ? p.ReleaseBalanceLimit : p.BalanceLimit;
  if (!(limit > 0.0f)) return base;
  const float s1 = m_firstItem->GetSlip();
  const float s2 = m_secondItem->GetSlip();
  // A wheel off the ground slips exactly 0: the larger share goes to the side that has slip.
  if (s1 == 0.0f && s2 == 0.0f) return base;
  // With slip on one side only, the base balance is ignored. For a limit of 0.7 the second child
  // gets 0.7 here, and in the mirrored case below 0.3, which leaves 0.7 for the first.
  if (s1 == 0.0f) return limit;
  if (s2 == 0.0f) return 1.0f - limit;
  const float sum = s1 + s2;
  // Nearly zero slips would make the quotient below jump between extremes on tiny changes, so the
  // base split is kept.
  if (sum <= 0.001f) return base;
  // The first side's part of the slip becomes the second side's share, so torque moves away from
  // the side that slips more. Slips of 0.3 and 0.1 give 0.75; a limit of 0.6 cuts that to 0.6.
  float e = s1 / sum;
  if (e > limit) {
    e = limit;
  } else if (e < 1.0f - limit) {
    e = 1.0f - limit;
  }
  // The slip share acts as an offset around an even split. With a base of 0.4 and e at 0.6 the
  // result is 0.5; the clamp keeps an uneven base from pushing a share below 0 or above 1.
  return std::clamp(base - 0.5f + e, 0.0f, 1.0f);
}

void Differential::AddTorque(float torque) {
  const float smooth = m_properties->SmoothFactor;
  // SmoothFactor is the weight of the previous balance: 0 follows the slip at once, 1 never moves.
  // With 0.9, an old balance of 0.5 and a new one of 0.6, the result is 0.51. The blend is per
  // call and takes no account of dt, so the step rate changes how fast it settles.
  m_balance = ComputeBalance(torque < 0.0f) * (1.0f - smooth) + smooth * m_balance;
  m_firstItem->AddTorque(torque * (1.0f - m_balance));
  m_secondItem->AddTorque(torque * m_balance);
}

void Differential::AddAngularImpulse(float impulse) {
  // Impulses are split without smoothing, and the stored balance is overwritten. The next
  // AddTorque therefore blends from this value.
  m_balance = ComputeBalance(impulse < 0.0f);
  m_firstItem->AddAngularImpulse(impulse * (1.0f - m_balance));
  m_secondItem->AddAngularImpulse(impulse * m_balance);
}

void Differential::SetAngularMomentum(float momentum) {
  // Only the difference to the present momentum is handed down. At a mean speed of 15 and a total
  // inertia of 2 the momentum is 30, so a target of 36 sends an impulse of 6 through the split.
  AddAngularImpulse(momentum - GetAngularVelocity() * GetInertia());
}

void Differential::Update(float dt) {
  const Properties& p = *m_properties;
  if (p.TorqueFactor > 0.0f) {
    m_deltaRps = m_firstItem->GetAngularVelocity() - m_secondItem->GetAngularVelocity();
    // The power is taken of the absolute difference, because std::pow of a negative base with a
    // fractional exponent is NaN; the sign is put back afterwards.
    m_torque = std::pow(std::fabs(m_deltaRps), p.TorqueExponential) * p.TorqueFactor;
    if (m_deltaRps < 0.0f) m_torque = -m_torque;
    // Equal and opposite torques slow the faster side and speed up the other without adding any in
    // total. Speeds of 12 and 10 with exponent 1 and factor 5 give -10 and +10. This comes before
    // the children's updates, so they already see the coupling torque.
    m_firstItem->AddTorque(-m_torque);
    m_secondItem->AddTorque(m_torque);
  }
  m_firstItem->Update(dt);
  m_secondItem->Update(dt);
}

void Differential::WriteNetState(NET::BitStream& stream) const {
  // Depth-first order: own balance, first child, second child. The differential writes nothing
  // about the tree's shape, so the reader needs a tree built from the same layout.
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_balance));
  m_firstItem->WriteNetState(stream);
  m_secondItem->WriteNetState(stream);
}

void Differential::ReadNetState(NET::BitStream& stream) {
  const float balance = stream.ReadFloat();
  // A value from the wire outside the share range would push more than the whole torque to one side.
  if (!stream.HasFailed()) m_balance = std::isfinite(balance) ? std::clamp(balance, 0.0f, 1.0f) : m_balance;
  m_firstItem->ReadNetState(stream);
  m_secondItem->ReadNetState(stream);
}

void Differential::WriteCompactNetState(NET::BitStream& stream) const {
  // Eight bits allow at most 256 levels of balance. Range and bit count must equal those in
  // ReadCompactNetState, or every later value in the stream is misread.
  stream.WriteQuantizedFloat(m_balance, 0.0f, 1.0f, 8);
  m_firstItem->WriteCompactNetState(stream);
  m_secondItem->WriteCompactNetState(stream);
}

void Differential::ReadCompactNetState(NET::BitStream& stream) {
  const float balance = stream.ReadQuantizedFloat(0.0f, 1.0f, 8);
  if (!stream.HasFailed()) m_balance = balance;
  m_firstItem->ReadCompactNetState(stream);
  m_secondItem->ReadCompactNetState(stream);
}

TransmissionPart* Differential::Properties::CreatePart(Vehicle& vehicle) const {
  if (FirstPart == nullptr || SecondPart == nullptr) {
    TransmissionLog().Warning("differential without both parts: no drive tree");
    return nullptr;
  }
  TransmissionPart* first = FirstPart->CreatePart(vehicle);
  // The second side is tried only if the first succeeded, and the differential only if both did.
  // One bad wheel index deep in the records thus makes every level above return null.
  TransmissionPart* second = first != nullptr ? SecondPart->CreatePart(vehicle) : nullptr;
  Differential* part = second != nullptr ? MemNew<Differential>(this, first, second) : nullptr;
  if (part == nullptr) {
    // Until the differential exists nobody else owns the children, so they are released here;
    // DeletePart accepts the null ones.
    DeletePart(second);
    DeletePart(first);
  }
  return part;
}

// ---- Records

void TransmissionPart::Properties::DestroyTrees(Properties* const* roots, int rootCount, const void* const* keep,
                                                 int keepCount) {
  // Walks with an explicit list and collects every node before deleting any. A node linked twice,
  // or a loop in the links, is then met again in the reached list and deleted only once. Kept
  // nodes are neither deleted nor followed.
  KIV::CGrowableArray<Properties*> pending;
  KIV::CGrowableArray<Properties*> reached;
  // Taken from the back: pushed in reverse so that the roots are reached in their order.
  for (int i = rootCount; i-- > 0;) pending.PushBack(roots[i]);
  while (!pending.IsEmpty()) {
    Properties* node = pending.Back();
    pending.PopBack();
    if (node == nullptr || reached.Find(node) >= 0) continue;
    bool kept = false;
    for (int i = 0; i < keepCount && !kept; ++i) kept = keep[i] == node;
    if (kept) continue;
    reached.PushBack(node);
    if (auto* differential = dynamic_cast<Differential::Properties*>(node)) {
      pending.PushBack(differential->FirstPart);
      pending.PushBack(differential->SecondPart);
      // The links are cut before the deletes below, because the destructor of a differential
      // record calls DestroyTrees itself and would otherwise destroy the same children again.
      differential->FirstPart = nullptr;
      differential->SecondPart = nullptr;
    }
  }
  for (Properties* node : reached) MemDelete(node);
  reached.Free();
  pending.Free();
}

Differential::Properties::~Properties() {
  TransmissionPart::Properties* const roots[2] = {SecondPart, FirstPart};
  // The record being destroyed is on the keep list, so a link leading back to it does not delete
  // it a second time.
  const void* const keep[1] = {this};
  SecondPart = nullptr;
  FirstPart = nullptr;
  DestroyTrees(roots, 2, keep, 1);
}

TransmissionPart::Properties* Differential::Properties::Clone() const {
  Properties* copy = MemNew<Properties>();
  if (copy == nullptr) return nullptr;
  copy->Balance = Balance;
  copy->BalanceLimit = BalanceLimit;
  copy->ReleaseBalance = ReleaseBalance;
  copy->ReleaseBalanceLimit = ReleaseBalanceLimit;
  copy->TorqueFactor = TorqueFactor;
  copy->TorqueExponential = TorqueExponential;
  copy->SmoothFactor = SmoothFactor;
  // Children are cloned deeply, so the copy owns its own records. If a child's clone fails, the
  // copy is still returned with that part null, and CreatePart later refuses it.
  copy->FirstPart = FirstPart != nullptr ? FirstPart->Clone() : nullptr;
  copy->SecondPart = SecondPart != nullptr ? SecondPart->Clone() : nullptr;
  return copy;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TransmissionPart::Properties::GetMetadata() {
  // The guard lets only the first call fill in the properties; the tables are static because the
  // returned class keeps being used after the call.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::TransmissionPart::Properties", nullptr, 0,
                                      "type", nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    MakeClassIdProperty<Properties>(s_properties[0], "type");
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* WheelTransmissionPart::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  // Asking for the parent's metadata inside this initialiser makes sure the base class is
  // described first. Unlike the base record, this one passes an instancer.
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::WheelTransmissionPart::Properties",
                                      TransmissionPart::Properties::GetMetadata(), GetStaticClassID().ToUInt64(),
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    MakeProperty<GInt>(s_properties[0], "wheel", PHYSICS_MEMBER(Properties, wheel), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* Differential::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Differential::Properties",
                                      TransmissionPart::Properties::GetMetadata(), GetStaticClassID().ToUInt64(),
                                      nullptr, &s_instancer, &s_actions);
  // The array size, the indices below and the count given to SetProperties must change together
  // when a field is added.
  static KIV::Metadata::Property s_properties[9];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "Balance", PHYSICS_MEMBER(Properties, Balance), false);
    MakeProperty<GReal>(s_properties[1], "BalanceLimit", PHYSICS_MEMBER(Properties, BalanceLimit), false);
    MakeProperty<GReal>(s_properties[2], "ReleaseBalance", PHYSICS_MEMBER(Properties, ReleaseBalance), false);
    MakeProperty<GReal>(s_properties[3], "ReleaseBalanceLimit", PHYSICS_MEMBER(Properties, ReleaseBalanceLimit), false);
    MakeProperty<GReal>(s_properties[4], "SmoothFactor", PHYSICS_MEMBER(Properties, SmoothFactor), false);
    MakeProperty<GReal>(s_properties[5], "TorqueFactor", PHYSICS_MEMBER(Properties, TorqueFactor), false);
    MakeProperty<GReal>(s_properties[6], "TorqueExponential", PHYSICS_MEMBER(Properties, TorqueExponential), false);
    // The two parts are registered as owned, in line with the destructor, which deletes them.
    MakeOwnedProperty<TransmissionPart::Properties*>(s_properties[7], "FirstPart", PHYSICS_MEMBER(Properties, FirstPart));
    MakeOwnedProperty<TransmissionPart::Properties*>(s_properties[8], "SecondPart",
                                                     PHYSICS_MEMBER(Properties, SecondPart));
    s_class.SetProperties(s_properties, 9);
  }
  return &s_class;
}

KIV::Metadata::Class* TransmissionPart::GetMetadata() {
  return DescribeClass<TransmissionPart, 1, kNotCreatable>(
      {"Physics::TransmissionPart", nullptr, 0, "type"},
      [](ClassProperties& c) { MakeClassIdProperty<TransmissionPart>(c.Next(), "type"); });
}

KIV::Metadata::Class* WheelTransmissionPart::GetMetadata() {
  using W = WheelTransmissionPart;
  return DescribeClass<W, 1, kNotCreatable>(
      {"Physics::WheelTransmissionPart", TransmissionPart::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<Wheel*>("Wheel", PHYSICS_MEMBER(W, m_wheel)); });
}

KIV::Metadata::Class* Differential::GetMetadata() {
  using D = Differential;
  // The 6 has to match the number of properties added in the lambda. These entries expose live
  // state of the part, not tuning values.
  return DescribeClass<D, 6, kNotCreatable>(
      {"Physics::Differential", TransmissionPart::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<Differential::Properties*>("Properties", PHYSICS_MEMBER(D, m_properties));
        c.Add<TransmissionPart*>("FirstItem", PHYSICS_MEMBER(D, m_firstItem));
        c.Add<TransmissionPart*>("SecondItem", PHYSICS_MEMBER(D, m_secondItem));
        c.Add<GReal>("Torque", PHYSICS_MEMBER(D, m_torque));
        c.Add<GReal>("DeltaRps", PHYSICS_MEMBER(D, m_deltaRps));
        c.Add<GReal>("Balance", PHYSICS_MEMBER(D, m_balance));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
