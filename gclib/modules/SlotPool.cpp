#include "gclib/modules/SlotPool.h"

#include <atomic>

namespace GraphicModule {

namespace {

std::atomic<KIV::int32> g_LodPools{0};
std::atomic<KIV::int32> g_PhantomPools{0};

}  // namespace

SlotPool::SlotPool(int levels, float releaseTime, Kind kind)
    : m_fReleaseTime(releaseTime),
      m_iPoolNumber(kind == Kind::Phantom ? g_PhantomPools.fetch_add(1) : g_LodPools.fetch_add(1)) {
  for (int i = 0; i < levels; ++i) m_Levels.PushBack(Level());
}

SlotPool::~SlotPool() {
  for (int i = 0; i < m_Levels.Count(); ++i) {
    m_Levels[i].slots.Free();
    m_Levels[i].usedList.Free();
  }
  m_Levels.Free();
}

void SlotPool::SetCapacity(int level, int n) {
  if (level < 0 || level >= m_Levels.Count()) return;
  if (n < 0) n = 0;
  Level& l = m_Levels[level];
  if (n != l.capacity) {
    l.slots.Free();
    for (int i = 0; i < n; ++i) l.slots.PushBack(Slot());
    l.usedList.Free();
    l.usedList.Reserve(n);
    l.capacity = n;
  }
  ResetLevel(level);
}

void SlotPool::ResetLevel(int level) {
  if (level < 0 || level >= m_Levels.Count()) return;
  Level& l = m_Levels[level];
  for (int i = 0; i < l.slots.Count(); ++i) {
    Slot& slot = l.slots[i];
    slot.inUse = false;
    slot.pool = -1;
    slot.age = 0.0f;
    slot.owner = nullptr;
    slot.level = level;
    slot.index = i;
    slot.nextFree = i + 1 < l.slots.Count() ? &l.slots[i + 1] : nullptr;
  }
  l.firstFree = l.slots.Count() > 0 ? &l.slots[0] : nullptr;
  l.used = 0;
  l.usedList.Clear();
}

void SlotPool::ResetAll() {
  for (int i = 0; i < m_Levels.Count(); ++i) ResetLevel(i);
}

SlotPool::Slot* SlotPool::Acquire(int firstLevel, int* levelOut) {
  for (int i = firstLevel < 0 ? 0 : firstLevel; i < m_Levels.Count(); ++i) {
    Level& l = m_Levels[i];
    if (l.used >= l.capacity || l.firstFree == nullptr) continue;
    Slot* slot = l.firstFree;
    l.firstFree = slot->nextFree;
    slot->nextFree = nullptr;
    slot->inUse = true;
    slot->level = i;
    slot->pool = m_iPoolNumber;
    l.usedList.PushBack(slot);
    ++l.used;
    if (levelOut != nullptr) *levelOut = i;
    return slot;
  }
  if (levelOut != nullptr) *levelOut = m_Levels.Count();
  return nullptr;
}

bool SlotPool::Release(Slot* slot) {
  if (slot == nullptr || !slot->inUse || slot->pool != m_iPoolNumber) return false;
  if (slot->level < 0 || slot->level >= m_Levels.Count()) return false;
  Level& l = m_Levels[slot->level];
  slot->inUse = false;
  slot->pool = -1;
  slot->age = 0.0f;
  slot->owner = nullptr;
  slot->nextFree = l.firstFree;
  l.firstFree = slot;
  for (int i = 0; i < l.usedList.Count(); ++i) {
    if (l.usedList[i] == slot) {
      for (int k = i + 1; k < l.usedList.Count(); ++k) l.usedList[k - 1] = l.usedList[k];
      l.usedList.PopBack();
      break;
    }
  }
  --l.used;
  return true;
}

void SlotPool::Update(float step) {
  for (int i = 0; i < m_Levels.Count(); ++i) {
    Level& l = m_Levels[i];
    for (int k = 0; k < l.usedList.Count();) {
      Slot* slot = l.usedList[k];
      slot->age += step;
      if (slot->age > m_fReleaseTime) {
        Release(slot);  // the later ones move down
      } else {
        ++k;
      }
    }
  }
}

void SlotPool::SetSlotOwner(Slot* slot, const void* owner) {
  if (slot == nullptr) return;
  slot->age = 0.0f;
  slot->owner = owner;
}

SlotPool::Slot* SlotPool::FindByOwner(const void* owner) const {
  if (m_Levels.Count() == 0) return nullptr;
  const Level& l = m_Levels[0];
  for (int i = 0; i < l.slots.Count(); ++i) {
    const Slot& slot = l.slots[i];
    if (slot.inUse && slot.pool == m_iPoolNumber && slot.owner == owner) return const_cast<Slot*>(&slot);
  }
  return nullptr;
}

}  // namespace GraphicModule
