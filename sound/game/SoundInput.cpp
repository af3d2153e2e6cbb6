/*
 * Implements the storage behind the vehicle's sound input: the constructor gives readers usable
 * values before the first write, and the setters copy what they are given. Accessors that take a
 * wheel, damage or request index check it, dropping a bad write and answering a bad read with
 * null. The metadata at the end describes the wheel records for reflection.
 */
#include "sound/game/SoundInput.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

SoundInput::SoundInput(int wheelCount) {
  // A negative wheel count gives an empty list, for which every wheel lookup returns null.
  m_wheels.Resize(std::max(wheelCount, 0));
  // The second axis up, the third (stored first of the three) facing away.
  m_motion[7] = 0.0f;
  m_motion[8] = 0.0f;
  m_motion[9] = -1.0f;
  m_motion[11] = 1.0f;
  // Everything is requested at the start, so the vehicle side is asked for each record before any
  // sound has raised a flag.
  std::fill(std::begin(m_requests), std::end(m_requests), true);
  for (SoundWheelStatus& wheel : m_wheels) wheel.groupIndex = 0;
}

void SoundInput::SetMotion(const float (&motion)[16]) { std::copy(std::begin(motion), std::end(motion), m_motion); }

void SoundInput::SetVehicleFlags(const bool (&flags)[5]) { std::copy(std::begin(flags), std::end(flags), m_flags); }

void SoundInput::SetEngineLimits(const float (&limits)[4]) { std::copy(std::begin(limits), std::end(limits), m_limits); }

const SoundWheelStatus* SoundInput::GetWheelStatus(int wheel) const {
  return wheel >= 0 && wheel < GetWheelCount() ? &m_wheels[wheel] : nullptr;
}

void SoundInput::SetWheelStatus(int wheel, const SoundWheelStatus& status) {
  if (wheel >= 0 && wheel < GetWheelCount()) m_wheels[wheel] = status;
}

void SoundInput::SetDamageEvent(const SoundDamageEvent& event, int index) {
  if (index == 0 || index == 1) m_damage[index] = event;
}

const SoundDamageEvent* SoundInput::GetDamageEvent(int index) const {
  return index == 0 || index == 1 ? &m_damage[index] : nullptr;
}

void SoundInput::SetRequest(int index, bool value) {
  // The range is checked on the index, before it is turned into a byte position.
  if (index >= 0 && index < kRequestCount) m_requests[RequestByte(index)] = value;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* SoundWheelStatus::GetMetadata() {
  using C = SoundWheelStatus;
  return DescribeClass<C, 3>({"WheelStatus"}, [](ClassProperties& p) {
    p.Add<GReal>("DistanceFromLand", offsetof(C, distanceFromLand), sizeof(float));
    p.Add<GBool>("RollStonyTerrain", offsetof(C, rollStonyTerrain), sizeof(bool));
    p.Add<GBool>("RollGrassTerrain", offsetof(C, rollGrassTerrain), sizeof(bool));
  });
}

// Marked as not creatable; the class has no default constructor, as it needs a wheel count.
KIV::Metadata::Class* SoundInput::GetMetadata() {
  using C = SoundInput;
  return DescribeClass<C, 1, kNotCreatable>({"SoundInput"}, [](ClassProperties& p) {
    p.AddArray<SoundWheelStatus>("wheelStatus", offsetof(C, m_wheels), sizeof(KIV::CGrowableArray<SoundWheelStatus>));
  });
}
#pragma GCC diagnostic pop

// Built before the program's entry, with the other sound classes.
static const KIV::Metadata::Class* const g_forcedSoundInputClasses[] = {
    SoundWheelStatus::GetMetadata(),
    SoundInput::GetMetadata(),
};
