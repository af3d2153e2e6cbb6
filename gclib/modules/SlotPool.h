#pragma once
// A pool of numbered slots in a few levels, handed out nearest-first by the level-of-detail modules:
// the few detailed slots go to the first askers, the others fall back to coarser levels. Each pool
// draws its number from a program-wide counter (one for the level-of-detail pools, one for the
// ghosts' pool), so a slot given by one pool is never released by another.
#include <utility>
#include <vector>

#include "kiv/core/Types.h"

namespace GraphicModule {

struct Slot {
  float age = 0.0f;
  const void* owner = nullptr;
  bool inUse = false;
  KIV::int32 level = 0;
  KIV::int32 index = 0;
  KIV::int32 poolNumber = -1;  // -1 while free
  Slot* nextFree = nullptr;
};

struct SlotLevel {
  Slot* freeHead = nullptr;
  KIV::int32 capacity = 0;
  std::vector<Slot> slots;
  KIV::int32 usedCount = 0;
  std::vector<Slot*> used;  // in order of acquisition
};

class SlotPool {
 public:
  enum class Counter { kLevelOfDetail, kPhantom };

  // More slots than a race ever shows objects: a larger capacity read from data is cut to it.
  static constexpr int kMaxCapacity = 4096;

  SlotPool(int levels, float releaseTime, Counter counter = Counter::kLevelOfDetail);
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // Levels out of range are ignored; a negative capacity counts as 0, one above kMaxCapacity as that.
  void SetCapacity(int level, int capacity);
  void ResetLevel(int level);
  void ResetAll();
  // The first level from `firstLevel` up with room gives its first free slot: {slot, its level};
  // {nullptr, level count} when none has room.
  std::pair<Slot*, int> Acquire(int firstLevel);
  // Only a slot in use from this pool; true when released.
  bool Release(Slot* slot);
  // Used slots age by the step; those older than the release time are released.
  void Update(float timeStep);
  void SetSlotOwner(Slot* slot, const void* owner);
  // The in-use level-0 slot of this pool owned by `owner` (the lowest index of several); null when none.
  Slot* FindByOwner(const void* owner);

  int GetLevelCount() const { return static_cast<int>(m_levels.size()); }
  const SlotLevel& GetLevel(int level) const { return m_levels[static_cast<size_t>(level)]; }
  KIV::int32 GetPoolNumber() const { return m_poolNumber; }
  float GetReleaseTime() const { return m_releaseTime; }
  void SetReleaseTime(float seconds) { m_releaseTime = seconds; }

 private:
  std::vector<SlotLevel> m_levels;
  float m_releaseTime;
  KIV::int32 m_poolNumber;
};

}  // namespace GraphicModule
