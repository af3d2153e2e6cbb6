#pragma once
// RenderLib::CSorter and the five mesh sorters a render section may name ("SortingFunctor"): the
// order in which the section draws its render items. Made by class identifier through
// KIV::TRegistry<RenderLib::CSorter, unsigned int>. The sorts are not stable: items with equal keys
// keep no particular order.
#include <vector>

#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"

namespace RenderLib {

struct RenderItem;

class CSorter {
 public:
  virtual ~CSorter() = default;
  virtual KIV::uint32 GetClassId() const = 0;
  virtual void Sort(RenderItem** first, RenderItem** last) = 0;
  // The part of the range that Sort orders (the whole range here).
  virtual void SelectRange(RenderItem**& first, RenderItem**& last);
  // Whether Sort reads the records' depth keys: a list sorted without them need not work them out.
  virtual bool ReadsDepth() const { return true; }

  // A new sorter of the kind, or null for an unknown kind (0 is "None").
  static CSorter* Create(KIV::uint32 classId);
};

using SorterRegistry = KIV::TRegistry<CSorter, unsigned int>;

// The sorters that need a material: items whose mesh has one come first (exchanged from both ends,
// so the others' order is not kept) and only they are sorted.
class CMaterialRangeSorter : public CSorter {
 public:
  void SelectRange(RenderItem**& first, RenderItem**& last) override;
};

class CSortMeshesByMaterial : public CMaterialRangeSorter {
 public:
  static constexpr KIV::uint32 kClassId = 0xD5D3EEDDu;  // "SortMeshesByMaterial"
  KIV::uint32 GetClassId() const override { return kClassId; }
  // The material's 64-bit identifier, larger first.
  void Sort(RenderItem** first, RenderItem** last) override;
  bool ReadsDepth() const override { return false; }

 private:
  struct Keyed {
    KIV::uint64 key;
    RenderItem* item;
  };
  // Each sort's items with their keys, kept from one sort to the next (the owner sorts one list at a
  // time).
  std::vector<Keyed> m_keyed;
};

class CSortMeshesByEffect : public CMaterialRangeSorter {
 public:
  static constexpr KIV::uint32 kClassId = 0x7A7BA153u;  // "SortMeshesByEffect"
  KIV::uint32 GetClassId() const override { return kClassId; }
  // The effect's identifier ascending, then the material's current technique handle descending,
  // then the depth key descending.
  void Sort(RenderItem** first, RenderItem** last) override;
};

class CSortMeshesByDist : public CSorter {
 public:
  static constexpr KIV::uint32 kClassId = 0xD332B7F1u;  // "SortMeshesByCameraDistance"
  KIV::uint32 GetClassId() const override { return kClassId; }
  // (priority, depth key) ascending.
  void Sort(RenderItem** first, RenderItem** last) override;
};

class CSortMeshesByInvDist : public CSorter {
 public:
  static constexpr KIV::uint32 kClassId = 0x70E04B83u;  // "SortMeshesByInverseCameraDistance"
  KIV::uint32 GetClassId() const override { return kClassId; }
  // (priority, depth key) descending.
  void Sort(RenderItem** first, RenderItem** last) override;
};

class CSortMeshesByPriority : public CSorter {
 public:
  static constexpr KIV::uint32 kClassId = 0x4F635D61u;  // "SortMeshesByPriority"
  KIV::uint32 GetClassId() const override { return kClassId; }
  // Priority ascending, then each run of equal priority by the effect sorter.
  void Sort(RenderItem** first, RenderItem** last) override;
};

// Enters the five creators (once; the world calls it when it is made, and start-up does too).
void RegisterSorters();

// The sort keys of an item (0 without a mesh or material).
KIV::uint64 SortMaterialId(const RenderItem* item);
KIV::uint64 SortEffectId(const RenderItem* item);
KIV::uint32 SortTechniqueHandle(const RenderItem* item);

}  // namespace RenderLib
