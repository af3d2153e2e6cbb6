/*
 * Chooses how strongly the traction cut counts, then hands the step to throttle_aid::Update, which
 * scales the vehicle's throttle and updates the spin and modulation kept here. When the weight is
 * zero or the clutch or front brake rules the aid out, the modulation returns to 1 instead. The
 * stream helpers defined here serve the launch control as well, so their layout belongs to both
 * aids.
 */
#include "physics/aids/TractionControlSystem.h"

#include <bit>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/aids/ThrottleModulation.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(TractionControlSystem, "TractionControlSystem")
PHYSICS_STATIC_CLASS_ID(TractionControlSystem::Properties, "TractionControlSystem::Properties")

VehicleElement* TractionControlSystem::Properties::CreateElement(Vehicle* vehicle) {
  TractionControlSystem* element = MemNew<TractionControlSystem>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

// Copies the concrete record, so a caller holding only the base pointer still gets the full
// tuning.
VehicleElement::Properties* TractionControlSystem::Properties::Clone() const { return MemNew<Properties>(*this); }

void TractionControlSystem::PreUpdate() {
  const auto* p = dynamic_cast<const Properties*>(m_properties);
  // A missing vehicle or a record of another type skips the step with the state untouched; this is
  // not the reset done further down.
  if (m_vehicle == nullptr || p == nullptr) return;
  Vehicle& v = *m_vehicle;
  float w;
  // The flag is tested first, so it overrides both the switch and the record. Otherwise being
  // switched off does not mean idle: an OffIntensity above 0 still cuts, with that weight. As an
  // example of a weight, 0.1 with a modulation of 0.5 multiplies the throttle by 1 + (0.5 - 1) *
  // 0.1 = 0.95.
  if ((v.m_uiFlags & Vehicle::kFlagStandardTuning) != 0) {
    w = 1.0f;
  } else if (m_isActive) {
    w = p->Intensity;
  } else {
    w = p->OffIntensity > 0.0f ? p->OffIntensity : 0.0f;
  }
  // The clutch must read exactly 0; the slightest other value releases the cut at once.
  // m_previousSpin is not cleared here, so the next working step compares with the last spin
  // measured.
  if (!(w > 0.0f) || v.GetEngine().m_sData.clutch != 0.0f || v.m_fFrontBrake >= 0.9f) {
    m_throttleModulation = 1.0f;
    m_isIntervening = false;
    return;
  }
  // Filled by position, so the order must follow the fields of Tuning. The last value makes Update
  // aim for full release while the gear is 0.
  const throttle_aid::Tuning tuning{p->Threshold, p->DownMult,    p->UpMult, p->Min,
                                    p->UpSmorzer, p->DownSmorzer, w,         true};
  m_isIntervening = throttle_aid::Update(v, tuning, m_throttleModulation, m_previousSpin);
}

void TractionControlSystem::SetActive(bool active) {
  ElectronicControlUnit::SetActive(active);
  // Clearing the history matters because PreUpdate may go on working through OffIntensity or the
  // standard-tuning flag; it then starts without a cut left from the active setting.
  if (active) return;
  m_previousSpin = 0.0f;
  m_throttleModulation = 1.0f;
  m_isIntervening = false;
}

void WriteThrottleAidState(NET::BitStream& stream, float previousSpin, float modulation) {
  // Sends the raw bits, so the receiver goes on from exactly the same values. The order, spin and
  // then modulation, must match ReadThrottleAidState.
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(previousSpin));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(modulation));
}

bool ReadThrottleAidState(NET::BitStream& stream, float& previousSpin, float& modulation) {
  const float spin = stream.ReadFloat();
  const float m = stream.ReadFloat();
  // Both values are read into locals and stored only if the whole read succeeded, so a short
  // stream cannot leave a new spin beside an old modulation. The ReadNetState callers rely on
  // this, as they ignore the result.
  if (stream.HasFailed()) return false;
  previousSpin = spin;
  modulation = m;
  return true;
}

void WriteCompactThrottleAidState(NET::BitStream& stream, float previousSpin, float modulation) {
  // Range and precision must stay the same as in ReadCompactThrottleAidState, since the stream is
  // given only the quantized numbers.
  stream.WriteQuantizedFloat(previousSpin, 0.0f, 1.0f, 16);
  stream.WriteQuantizedFloat(modulation, 0.0f, 1.0f, 16);
}

bool ReadCompactThrottleAidState(NET::BitStream& stream, float& previousSpin, float& modulation) {
  const float spin = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
  const float m = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
  if (stream.HasFailed()) return false;
  previousSpin = spin;
  modulation = m;
  return true;
}

void TractionControlSystem::WriteNetState(NET::BitStream& stream) {
  WriteThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}
void TractionControlSystem::ReadNetState(NET::BitStream& stream) {
  ReadThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}
void TractionControlSystem::WriteCompactNetState(NET::BitStream& stream) {
  WriteCompactThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}
void TractionControlSystem::ReadCompactNetState(NET::BitStream& stream) {
  ReadCompactThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TractionControlSystem::Properties::GetMetadata() {
  using P = Properties;
  // The 8 equals the number of properties added below and has to change with them.
  return DescribeClass<P, 8>({"Physics::TractionControlSystem::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<GReal>("Intensity", PHYSICS_MEMBER(P, Intensity));
                               c.Add<GReal>("OffIntensity", PHYSICS_MEMBER(P, OffIntensity));
                               c.Add<GReal>("DownMult", PHYSICS_MEMBER(P, DownMult));
                               c.Add<GReal>("UpMult", PHYSICS_MEMBER(P, UpMult));
                               c.Add<GReal>("Min", PHYSICS_MEMBER(P, Min));
                               c.Add<GReal>("Threshold", PHYSICS_MEMBER(P, Threshold));
                               c.Add<GReal>("UpSmorzer", PHYSICS_MEMBER(P, UpSmorzer));
                               c.Add<GReal>("DownSmorzer", PHYSICS_MEMBER(P, DownSmorzer));
                             });
}

KIV::Metadata::Class* TractionControlSystem::GetMetadata() {
  using E = TractionControlSystem;
  return DescribeClass<E, 3>(
      {"Physics::TractionControlSystem", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GBool>("m_isActive", PHYSICS_MEMBER(E, m_isActive));
        c.Add<GBool>("m_isIntervening", PHYSICS_MEMBER(E, m_isIntervening));
        c.Add<GReal>("ThrottleModulation", PHYSICS_MEMBER(E, m_throttleModulation));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
