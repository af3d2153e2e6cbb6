#pragma once
// The dirt of one race vehicle: a dirty part per wheel tread and per rim, each keeping one level
// (0 to 1) per dirt type of the race's dirt properties. Rolling on a terrain material raises the
// level of the material's dirt type and lowers the others; water cleans them all. The levels feed
// the dirt graphics and are part of the replay state.
#include <bit>
#include <type_traits>

#include "kiv/core/Types.h"
#include "vehicle/dirt/DirtProperties.h"

namespace NET {
class BitStream;
}
namespace Physics {
class Vehicle;
class Wheel;
}  // namespace Physics

class DirtyPart {
 public:
  static constexpr int kLevelCount = 64;

  DirtyPart(const DirtPropertiesStore* store, const Physics::Wheel* wheel);
  virtual ~DirtyPart() = default;
  DirtyPart(const DirtyPart&) = delete;
  DirtyPart& operator=(const DirtyPart&) = delete;
  virtual void Update(float timeStep) { (void)timeStep; }

  // Every level to 0.
  void Reset();
  // The level of every dirt type, in dirt-type order.
  void WriteState(NET::BitStream& stream) const;
  // Asks for the lines WriteState reads (the levels and the store's pointer), ahead of it.
  void PrefetchState() const {
    __builtin_prefetch(m_levels);
    __builtin_prefetch(&m_store);
  }
  // The bits of the same levels appended to words[count...] and counted in (words past them, under
  // `capacity`, may be overwritten); false, nothing appended, when they do not fit under `capacity`.
  bool AppendLevels(KIV::uint32* words, KIV::uint32& count, KIV::uint32 capacity) const;
  // Reads them into out (the part's levels stay); false when the stream ran out or a level is negative
  // or not finite.
  bool ReadState(NET::BitStream& stream, float (&out)[kLevelCount]) const;
  void SetLevels(const float (&levels)[kLevelCount]);

  float GetLevel(int dirtType) const { return dirtType >= 0 && dirtType < kLevelCount ? m_levels[dirtType] : 0.0f; }
  void SetLevel(int dirtType, float level) {
    if (dirtType >= 0 && dirtType < kLevelCount) m_levels[dirtType] = level;
  }
  const Physics::Wheel* GetWheel() const { return m_wheel; }
  const DirtPropertiesStore* GetStore() const { return m_store; }

 protected:
  // The first dirt type whose materials include the wheel's terrain material, or null.
  const DirtTypeEntry* FindDirtType() const;
  int TypeCount() const;

  float m_levels[kLevelCount] = {};
  const DirtPropertiesStore* m_store;
  const Physics::Wheel* m_wheel;
};

// A rim: dirtied by time and speed on the material, cleaned by the other materials and by water.
class TimeAndSpeedDirtyPart : public DirtyPart {
 public:
  using DirtyPart::DirtyPart;
  void Update(float timeStep) override;
};

// A tread: dirtied and cleaned by the distance it rolls on the ground, cleaned by water.
class DistanceCoveredDirtyPart : public DirtyPart {
 public:
  using DirtyPart::DirtyPart;
  void Update(float timeStep) override;
  const DirtTypeEntry* FindDirtType() const { return DirtyPart::FindDirtType(); }
};

class DirtComponent {
 public:
  static constexpr int kSlotCount = 64;

  explicit DirtComponent(Physics::Vehicle* vehicle) : m_vehicle(vehicle) {}
  ~DirtComponent();
  DirtComponent(const DirtComponent&) = delete;
  DirtComponent& operator=(const DirtComponent&) = delete;

  // For every wheel, "Tread"+name as a distance-covered part and "Rim"+name as a time-and-speed part,
  // in the slot of the part's index, when the store knows the part name. Earlier parts are deleted.
  void CreateParts(const DirtPropertiesStore& store);
  void Update(float timeStep);
  void Clean();
  void WriteState(NET::BitStream& stream) const;
  // Ask for the lines WriteState reads, ahead of it: PrefetchOwnState the component's own (the
  // first parts and the used slots), then, once those are at hand, PrefetchState the parts'.
  void PrefetchOwnState() const {
    __builtin_prefetch(m_parts);
    __builtin_prefetch(&m_usedSlots);
  }
  void PrefetchState() const {
    ForEachUsedSlot([&](int slot) { m_parts[slot]->PrefetchState(); });
  }
  // Applied only when the stream held every level, each a finite number of at least 0.
  void ReadState(NET::BitStream& stream);

  // Takes the part (made with MemNew) into the slot, deleting what was there.
  void SetPart(int slot, DirtyPart* part);
  DirtyPart* GetPart(int slot) const { return slot >= 0 && slot < kSlotCount ? m_parts[slot] : nullptr; }
  DirtyPart* FindPart(const DirtPropertiesStore& store, const CObjectId& name) const;
  int CountParts() const;
  Physics::Vehicle* GetVehicle() const { return m_vehicle; }
  // The store the parts were made from (else a present part's; null without either).
  const DirtPropertiesStore* GetStore() const;
  // The sector weights the dirt graphics give the named part: its influence list in the store (the
  // last list of that name), empty for a name the store lists none for.
  const std::vector<float>& GetWeights(const CObjectId& name) const;

  // The wheel names by wheel index.
  static const char* const kWheelNames[4];

 private:
  void DeleteParts();
  // Keeps the slot's bit of m_usedSlots in step with what the slot holds.
  void NoteSlot(int slot);
  // Calls visit(slot) for each slot that holds a part, in slot order; a visit that answers false
  // ends the walk, and the walk answers whether it went through.
  template <class Visit>
  bool ForEachUsedSlot(Visit&& visit) const {
    for (KIV::uint64 slots = m_usedSlots; slots != 0; slots &= slots - 1) {
      if constexpr (std::is_same_v<decltype(visit(0)), bool>) {
        if (!visit(std::countr_zero(slots))) return false;
      } else {
        visit(std::countr_zero(slots));
      }
    }
    return true;
  }

  Physics::Vehicle* m_vehicle;
  DirtyPart* m_parts[kSlotCount] = {};
  // Bit s set while m_parts[s] holds a part: the step, the clean, the state's write and read and the
  // count visit the few parts without a look at every slot.
  KIV::uint64 m_usedSlots = 0;
  const DirtPropertiesStore* m_store = nullptr;
  KIV::int32 m_reserved = 0;
};
