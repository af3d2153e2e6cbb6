#include "gclib/modules/SlotPool.h"

#include <algorithm>
#include <cmath>

namespace GraphicModule {

namespace {

KIV::int32 NextPoolNumber(SlotPool::Counter counter) {
  static KIV::int32 s_lodPools = 0;
  static KIV::int32 s_phantomPools = 0;
  KIV::int32& next = counter == SlotPool::Counter::kPhantom ? s_phantomPools : s_lodPools;
  const KIV::int32 number = next;
  // Stays clear of -1, the free slots' mark, should the counter ever wrap.
  next = next == 0x7FFFFFFF ? 0 : next + 1;
  return number;
}

}  // namespace

SlotPool::SlotPool(int levels, float releaseTime, Counter counter)
    : m_levels(static_cast<size_t>(std::max(levels, 0))), m_releaseTime(releaseTime), m_poolNumber(NextPoolNumber(counter)) {}

void SlotPool::SetCapacity(int level, int capacity) {
  if (level < 0 || level >= GetLevelCount()) return;
  capacity = std::clamp(capacity, 0, kMaxCapacity);
  SlotLevel& entry = m_levels[static_cast<size_t>(level)];
  if (capacity != entry.capacity) {
    entry.slots.assign(static_cast<size_t>(capacity), Slot{});
    entry.used.clear();
    entry.used.reserve(static_cast<size_t>(capacity));
    entry.capacity = capacity;
  }
  ResetLevel(level);
}

void SlotPool::ResetLevel(int level) {
  if (level < 0 || level >= GetLevelCount()) return;
  SlotLevel& entry = m_levels[static_cast<size_t>(level)];
  const size_t count = entry.slots.size();
  for (size_t i = 0; i < count; ++i) {
    Slot& slot = entry.slots[i];
    slot.inUse = false;
    slot.poolNumber = -1;
    slot.nextFree = i + 1 < count ? &entry.slots[i + 1] : nullptr;
  }
  entry.freeHead = count > 0 ? &entry.slots[0] : nullptr;
  entry.usedCount = 0;
  entry.used.clear();
}

void SlotPool::ResetAll() {
  for (int level = 0; level < GetLevelCount(); ++level) ResetLevel(level);
}

std::pair<Slot*, int> SlotPool::Acquire(int firstLevel) {
  for (int level = std::max(firstLevel, 0); level < GetLevelCount(); ++level) {
    SlotLevel& entry = m_levels[static_cast<size_t>(level)];
    if (entry.usedCount >= entry.capacity || entry.freeHead == nullptr) continue;
    Slot* slot = entry.freeHead;
    entry.freeHead = slot->nextFree;
    slot->nextFree = nullptr;
    slot->inUse = true;
    slot->level = level;
    slot->index = static_cast<KIV::int32>(slot - entry.slots.data());
    slot->poolNumber = m_poolNumber;
    entry.used.push_back(slot);
    ++entry.usedCount;
    return {slot, level};
  }
  return {nullptr, GetLevelCount()};
}

bool SlotPool::Release(Slot* slot) {
  if (slot == nullptr || !slot->inUse || slot->poolNumber != m_poolNumber) return false;
  if (slot->level < 0 || slot->level >= GetLevelCount()) return false;
  SlotLevel& entry = m_levels[static_cast<size_t>(slot->level)];
  const auto found = std::find(entry.used.begin(), entry.used.end(), slot);
  // A slot of this pool's number that its level does not list is not this pool's.
  if (found == entry.used.end()) return false;
  entry.used.erase(found);
  --entry.usedCount;
  slot->inUse = false;
  slot->poolNumber = -1;
  slot->age = 0.0f;
  slot->owner = nullptr;
  slot->nextFree = entry.freeHead;
  entry.freeHead = slot;
  return true;
}

void SlotPool::Update(float timeStep) {
  for (SlotLevel& entry : m_levels) {
    // A released slot leaves the used list at its own place (each slot is listed once), so the next
    // one moves into it: the list is walked in place, the same slots in the same order as a walk
    // over a copy of it.
    for (size_t i = 0; i < entry.used.size();) {
      Slot* slot = entry.used[i];
      slot->age += timeStep;
      if (slot->age > m_releaseTime && Release(slot)) continue;
      ++i;
    }
  }
}

void SlotPool::SetSlotOwner(Slot* slot, const void* owner) {
  if (slot == nullptr) return;
  slot->age = 0.0f;
  slot->owner = owner;
}

Slot* SlotPool::FindByOwner(const void* owner) {
  if (m_levels.empty()) return nullptr;
  for (Slot& slot : m_levels[0].slots) {
    if (slot.inUse && slot.poolNumber == m_poolNumber && slot.owner == owner) return &slot;
  }
  return nullptr;
}

}  // namespace GraphicModule
