#pragma once
// SlotPool: a few slots per level that objects hold while they may use that level (the nearest ghosts
// drawn, the detailed levels of detail). A slot that is not renewed within the release time is freed;
// every slot carries the number of the pool that gave it, so a slot of another pool is never released.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace GraphicModule {

class SlotPool {
 public:
  struct Slot {
    float age = 0.0f;
    const void* owner = nullptr;
    bool inUse = false;
    int level = 0;
    int index = 0;
    KIV::int32 pool = -1;  // -1 while free
    Slot* nextFree = nullptr;
  };
  struct Level {
    Slot* firstFree = nullptr;
    int capacity = 0;
    KIV::CGrowableArray<Slot> slots;
    int used = 0;
    KIV::CGrowableArray<Slot*> usedList;  // in order of acquisition
  };
  // Pools count up per kind: one counter for the level-of-detail pools, one for the ghosts'.
  enum class Kind { LevelOfDetail, Phantom };

  SlotPool(int levels, float releaseTime, Kind kind);
  ~SlotPool();
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // Resizes the level when n differs (the level's slots are kept at a fixed address until then) and
  // resets it in every case. n below 0 counts as 0.
  void SetCapacity(int level, int n);
  void ResetLevel(int level);
  void ResetAll();
  // The first free slot of the first level from firstLevel up with room; null (and the level count in
  // levelOut) when none.
  Slot* Acquire(int firstLevel, int* levelOut = nullptr);
  bool Release(Slot* slot);
  // Ages every used slot; those above the release time are freed.
  void Update(float step);
  void SetSlotOwner(Slot* slot, const void* owner);
  // The in-use slot of level 0 of this pool held by owner (the lowest index when several); null when none.
  Slot* FindByOwner(const void* owner) const;

  int GetLevelCount() const { return m_Levels.Count(); }
  const Level& GetLevel(int level) const { return m_Levels[level]; }
  float GetReleaseTime() const { return m_fReleaseTime; }
  KIV::int32 GetPoolNumber() const { return m_iPoolNumber; }

 private:
  KIV::CGrowableArray<Level> m_Levels;
  float m_fReleaseTime;
  KIV::int32 m_iPoolNumber;
};

}  // namespace GraphicModule
