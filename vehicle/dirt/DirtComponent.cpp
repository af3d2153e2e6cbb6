#include "vehicle/dirt/DirtComponent.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/data/Terrain.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Wheel.h"

const char* const DirtComponent::kWheelNames[4] = {"FrontLeft", "RearLeft", "FrontRight", "RearRight"};

namespace {

// A quotient that leaves the level alone when its divisor is no usable number (a zero time or
// distance of the data): no level may become NaN or infinite.
float SafeRatio(float numerator, float denominator) {
  // Positive and finite in two comparisons (NaN passes neither).
  if (!(denominator > 0.0f && denominator <= std::numeric_limits<float>::max())) return 0.0f;
  const float q = numerator / denominator;
  return std::isfinite(q) ? q : 0.0f;
}

float Lower(float level, float amount) { return std::max(level - amount, 0.0f); }

// (v - min) / (max - min) limited to 0-1; equal speeds: 1 at or above the minimum, 0 below.
float SpeedShare(float v, const DirtTypeEntry& type) {
  const float range = type.maxSpeed - type.minSpeed;
  if (!(range > 0.0f)) return v >= type.minSpeed ? 1.0f : 0.0f;
  return std::clamp((v - type.minSpeed) / range, 0.0f, 1.0f);
}

}  // namespace

DirtyPart::DirtyPart(const DirtPropertiesStore* store, const Physics::Wheel* wheel) : m_store(store), m_wheel(wheel) {}

void DirtyPart::Reset() { std::fill(std::begin(m_levels), std::end(m_levels), 0.0f); }

int DirtyPart::TypeCount() const {
  return m_store != nullptr ? std::min(m_store->GetDirtTypeCount(), static_cast<int>(kLevelCount)) : 0;
}

void DirtyPart::WriteState(NET::BitStream& stream) const {
  // The levels one 32-bit field each, in one run: a float's bytes in memory are its field's bytes.
  const int count = TypeCount();
  if (count > 0) stream.WriteUInt32s(reinterpret_cast<const KIV::uint32*>(m_levels), static_cast<KIV::uint32>(count));
}

bool DirtyPart::AppendLevels(KIV::uint32* words, KIV::uint32& count, KIV::uint32 capacity) const {
  const auto n = static_cast<KIV::uint32>(TypeCount());
  if (n > capacity - count) return false;
  // Up to four levels go as one fixed 16-byte move where the words have room for four, in place of a
  // library copy of a counted length: the words past the n are left to the next part or unread.
  KIV::uint32* to = words + count;
  if (n <= 4 && capacity - count >= 4) {
    std::memcpy(to, m_levels, 4 * sizeof(float));
  } else {
    std::memcpy(to, m_levels, n * sizeof(float));
  }
  count += n;
  return true;
}

bool DirtyPart::ReadState(NET::BitStream& stream, float (&out)[kLevelCount]) const {
  std::copy(std::begin(m_levels), std::end(m_levels), std::begin(out));
  bool finite = true;
  for (int i = 0; i < TypeCount(); ++i) {
    out[i] = stream.ReadFloat();
    finite = finite && std::isfinite(out[i]) && out[i] >= 0.0f;
  }
  return !stream.HasFailed() && finite;
}

void DirtyPart::SetLevels(const float (&levels)[kLevelCount]) {
  std::copy(std::begin(levels), std::end(levels), std::begin(m_levels));
}

const DirtTypeEntry* DirtyPart::FindDirtType() const {
  if (m_wheel == nullptr || m_wheel->m_terrain == nullptr) return nullptr;
  const KIV::uint64 mask = m_wheel->m_terrain->material.bit;
  for (int i = 0; i < TypeCount(); ++i) {
    const DirtTypeEntry& type = m_store->GetDirtType(i);
    if ((type.materialMask & mask) != 0) return &type;
  }
  return nullptr;
}

void TimeAndSpeedDirtyPart::Update(float t) {
  if (m_wheel == nullptr || m_store == nullptr) return;
  const float water = m_wheel->m_sContact.m_waterImmersion;
  const float v = std::fabs(m_wheel->m_sContact.m_speed);
  if (water > 0.0f) {
    // A ford of maximum speed 0 cleans at the full water level.
    const float share = m_store->fordMaxSpeed > 0.0f ? std::min(v / m_store->fordMaxSpeed, 1.0f) : 1.0f;
    const float c = share * water;
    const float amount = SafeRatio(c * c * t, m_store->fordTimeToClean);
    for (int i = 0; i < TypeCount(); ++i) m_levels[i] = Lower(m_levels[i], amount);
    return;
  }
  const Physics::Terrain* terrain = m_wheel->m_terrain;
  const KIV::uint64 mask = terrain != nullptr ? terrain->material.bit : 0;
  const float A = terrain != nullptr ? terrain->maxDirtPercentage : 0.0f;
  const float F = terrain != nullptr ? terrain->timeToMaxDirtMultiplier : 1.0f;
  for (int i = 0; i < TypeCount(); ++i) {
    const DirtTypeEntry& type = m_store->GetDirtType(i);
    const float s = SpeedShare(v, type);
    if ((type.materialMask & mask) == 0) {
      if (type.timeToFullClean > 0.0f) m_levels[i] = Lower(m_levels[i], SafeRatio(s * s * t * A, F * type.timeToFullClean));
      continue;
    }
    const float d = SafeRatio(s * s * t * A, F * type.timeToFullDirt);
    m_levels[i] = std::min(m_levels[i] + d, std::max(m_levels[i], A));
    break;
  }
}

void DistanceCoveredDirtyPart::Update(float t) {
  if (m_wheel == nullptr || m_store == nullptr) return;
  const float water = m_wheel->m_sContact.m_waterImmersion;
  const float radius = m_wheel->m_fRollingRadius > 0.0f ? m_wheel->m_fRollingRadius : m_wheel->m_fWheelRadius;
  const float r = std::fabs(m_wheel->m_sData.fRotSpeed * radius);
  if (water > 0.0f) {
    const float amount = SafeRatio(r * t * t, m_store->fordDistanceToClean);
    for (int i = 0; i < TypeCount(); ++i) m_levels[i] = Lower(m_levels[i], amount);
    return;
  }
  if (!m_wheel->m_bOnGround) return;
  const float d = r * t;
  const auto& dirt = m_wheel->m_currentTerrainTyreProperties.m_dirt;
  const float clean = SafeRatio(d * t, dirt.distanceToClean);
  const DirtTypeEntry* found = FindDirtType();
  for (int i = 0; i < TypeCount(); ++i) {
    if (found != nullptr && found->index == i) {
      m_levels[i] = std::min(m_levels[i] + SafeRatio(d * t, dirt.distanceToCover), 1.0f);
    } else {
      m_levels[i] = Lower(m_levels[i], clean);
    }
  }
}

// ---- component

DirtComponent::~DirtComponent() { DeleteParts(); }

void DirtComponent::DeleteParts() {
  for (DirtyPart*& part : m_parts) {
    if (part != nullptr) MemDeleteTagged(part, 0, __FILE__, __LINE__, __func__);
    part = nullptr;
  }
  m_usedSlots = 0;
}

void DirtComponent::NoteSlot(int slot) {
  const KIV::uint64 bit = KIV::uint64(1) << slot;
  m_usedSlots = m_parts[slot] != nullptr ? m_usedSlots | bit : m_usedSlots & ~bit;
}

void DirtComponent::CreateParts(const DirtPropertiesStore& store) {
  DeleteParts();
  m_store = &store;
  if (m_vehicle == nullptr) return;
  const KIV::uint32 wheels = std::min<KIV::uint32>(m_vehicle->GetNumWheels(), 4);
  for (KIV::uint32 w = 0; w < wheels; ++w) {
    const Physics::Wheel* wheel = m_vehicle->GetWheel(w);
    const std::string tread = std::string("Tread") + kWheelNames[w];
    const std::string rim = std::string("Rim") + kWheelNames[w];
    if (const DirtPartEntry* entry = store.FindPart(CObjectId(tread.c_str()))) {
      if (m_parts[entry->index] == nullptr) m_parts[entry->index] = MemNew<DistanceCoveredDirtyPart>(&store, wheel);
      NoteSlot(entry->index);
    }
    if (const DirtPartEntry* entry = store.FindPart(CObjectId(rim.c_str()))) {
      if (m_parts[entry->index] == nullptr) m_parts[entry->index] = MemNew<TimeAndSpeedDirtyPart>(&store, wheel);
      NoteSlot(entry->index);
    }
  }
}

const DirtPropertiesStore* DirtComponent::GetStore() const {
  if (m_store != nullptr) return m_store;
  for (const DirtyPart* part : m_parts) {
    if (part != nullptr && part->GetStore() != nullptr) return part->GetStore();
  }
  return nullptr;
}

const std::vector<float>& DirtComponent::GetWeights(const CObjectId& name) const {
  static const std::vector<float> kNone;
  const DirtPropertiesStore* store = GetStore();
  if (store == nullptr) return kNone;
  const std::vector<DirtInfluence>& influences = store->GetInfluences();
  for (auto it = influences.rbegin(); it != influences.rend(); ++it) {
    if (it->part == name) return it->values;
  }
  return kNone;
}

void DirtComponent::SetPart(int slot, DirtyPart* part) {
  if (slot < 0 || slot >= kSlotCount) {
    if (part != nullptr) MemDeleteTagged(part, 0, __FILE__, __LINE__, __func__);
    return;
  }
  if (m_parts[slot] != nullptr && m_parts[slot] != part) MemDeleteTagged(m_parts[slot], 0, __FILE__, __LINE__, __func__);
  m_parts[slot] = part;
  NoteSlot(slot);
}

void DirtComponent::Update(float timeStep) {
  // The parts lie apart on the heap: their first lines are asked for together before the walk.
  ForEachUsedSlot([&](int slot) { __builtin_prefetch(m_parts[slot]); });
  ForEachUsedSlot([&](int slot) { m_parts[slot]->Update(timeStep); });
}

void DirtComponent::Clean() {
  ForEachUsedSlot([&](int slot) { m_parts[slot]->Reset(); });
}

void DirtComponent::WriteState(NET::BitStream& stream) const {
  // The parts' levels go out as one block where the stream holds it as it stands: the same bytes as
  // their blocks in turn. A stream short of room gets each part's block by itself, so that it fails
  // at the same block as before with the blocks before it written.
  constexpr KIV::uint32 kGatheredWords = 64;
  KIV::uint32 words[kGatheredWords];
  KIV::uint32 count = 0;
  const bool gathered =
      ForEachUsedSlot([&](int slot) { return m_parts[slot]->AppendLevels(words, count, kGatheredWords); });
  if (gathered && stream.TryWriteUInt32s(words, count)) return;
  ForEachUsedSlot([&](int slot) { m_parts[slot]->WriteState(stream); });
}

void DirtComponent::ReadState(NET::BitStream& stream) {
  static thread_local float read[kSlotCount][DirtyPart::kLevelCount];
  // Every part's levels are read before any is set: a state that ends early changes nothing.
  if (!ForEachUsedSlot([&](int slot) { return m_parts[slot]->ReadState(stream, read[slot]); })) return;
  ForEachUsedSlot([&](int slot) { m_parts[slot]->SetLevels(read[slot]); });
}

DirtyPart* DirtComponent::FindPart(const DirtPropertiesStore& store, const CObjectId& name) const {
  const DirtPartEntry* entry = store.FindPart(name);
  return entry != nullptr ? GetPart(entry->index) : nullptr;
}

int DirtComponent::CountParts() const {
  return std::popcount(m_usedSlots);
}
