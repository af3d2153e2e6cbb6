/*
 * Orders arrays of render item pointers in place, by material, effect, depth or priority. Sorters
 * are created by class id through the registry, and Sort works on the half-open range from first
 * to last. The material and effect sorts first call SelectRange, which may shorten the range;
 * items it cuts off stay behind the sorted ones. std::sort is not stable, so items with equal keys
 * may end in either order.
 */
#include "renderlib/world/Sorters.h"

#include <algorithm>
#include <utility>

#include "kiv/core/Hash.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/scene/RenderItem.h"

namespace RenderLib {

namespace {

const KIV::Material* ItemMaterial(const RenderItem* item) {
  return item != nullptr && item->mesh != nullptr ? item->mesh->GetMaterialAt(0) : nullptr;
}

// An item without a record gets 65535, so it follows lower priorities in the ascending sorts and
// precedes them in CSortMeshesByInvDist. Unlike ItemMaterial, this needs a non-null item.
KIV::int32 Priority(const RenderItem* item) { return item->record != nullptr ? item->record->priority : 0xFFFF; }
KIV::int32 Depth(const RenderItem* item) { return item->record != nullptr ? item->record->depthKey : 0; }

template <class T>
CSorter* NewSorter() {
  return new (std::nothrow) T();
}

const bool g_sortersRegistered = [] {
  RegisterSorters();
  return true;
}();

}  // namespace

KIV::uint64 SortMaterialId(const RenderItem* item) {
  const KIV::Material* material = ItemMaterial(item);
  return material != nullptr ? material->GetNameId() : 0;
}

// The file name is hashed, so equal names group together but the groups are not alphabetical.
KIV::uint64 SortEffectId(const RenderItem* item) {
  const KIV::Material* material = ItemMaterial(item);
  const KIV::EffectWrapper* effect = material != nullptr ? material->GetEffect() : nullptr;
  return effect != nullptr ? KIV::Hash64(effect->GetFileName().c_str()) : 0;
}

KIV::uint32 SortTechniqueHandle(const RenderItem* item) {
  const KIV::Material* material = ItemMaterial(item);
  const KIV::EffectWrapper* effect = material != nullptr ? material->GetEffect() : nullptr;
  return effect != nullptr ? effect->GetTechniqueHandle(material->GetTechniqueName().c_str()) : 0;
}

void RegisterSorters() {
  (void)g_sortersRegistered;
  SorterRegistry& registry = SorterRegistry::Instance();
  registry.Register(CSortMeshesByMaterial::kClassId, &NewSorter<CSortMeshesByMaterial>);
  registry.Register(CSortMeshesByInvDist::kClassId, &NewSorter<CSortMeshesByInvDist>);
  registry.Register(CSortMeshesByDist::kClassId, &NewSorter<CSortMeshesByDist>);
  registry.Register(CSortMeshesByPriority::kClassId, &NewSorter<CSortMeshesByPriority>);
  registry.Register(CSortMeshesByEffect::kClassId, &NewSorter<CSortMeshesByEffect>);
}

// The caller owns the new sorter and deletes it, as CSortMeshesByPriority does.
CSorter* CSorter::Create(KIV::uint32 classId) { return classId != 0 ? SorterRegistry::Instance().Create(classId) : nullptr; }

void CSorter::SelectRange(RenderItem**&, RenderItem**&) {}

// Moves items with a material to the front, not keeping their order, and pulls last back to the
// end of them. With A, none, B, none: A stays, the final item is dropped, then B swaps with the
// empty one, leaving A, B and last at first + 2.
void CMaterialRangeSorter::SelectRange(RenderItem**& first, RenderItem**& last) {
  RenderItem** front = first;
  RenderItem** back = last;
  while (front < back) {
    if (ItemMaterial(*front) != nullptr) {
      ++front;
    } else if (ItemMaterial(*(back - 1)) == nullptr) {
      --back;
    } else {
      std::swap(*front, *(back - 1));
      ++front;
      --back;
    }
  }
  last = front;
}

void CSortMeshesByMaterial::Sort(RenderItem** first, RenderItem** last) {
  SelectRange(first, last);
  // Each item's key is found once. The sort of (key, item) pairs by the key alone makes the same
  // comparisons with the same outcomes, and so the same moves, as the sort of the items by their keys:
  // the items end in the same order.
  const size_t count = static_cast<size_t>(last - first);
  // m_keyed is reused between calls, so one sorter object must not run two sorts at once.
  m_keyed.resize(count);
  for (size_t i = 0; i < count; ++i) m_keyed[i] = {SortMaterialId(first[i]), first[i]};
  std::sort(m_keyed.begin(), m_keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
  for (size_t i = 0; i < count; ++i) first[i] = m_keyed[i].item;
}

void CSortMeshesByEffect::Sort(RenderItem** first, RenderItem** last) {
  SelectRange(first, last);
  std::sort(first, last, [](const RenderItem* a, const RenderItem* b) {
    const KIV::uint64 ea = SortEffectId(a), eb = SortEffectId(b);
    if (ea != eb) return ea < eb;
    const KIV::uint32 ta = SortTechniqueHandle(a), tb = SortTechniqueHandle(b);
    if (ta != tb) return ta > tb;
    return Depth(a) > Depth(b);
  });
}

void CSortMeshesByDist::Sort(RenderItem** first, RenderItem** last) {
  std::sort(first, last, [](const RenderItem* a, const RenderItem* b) {
    // Depth only breaks ties in priority: (1, 900) comes before (2, 5).
    return std::make_pair(Priority(a), Depth(a)) < std::make_pair(Priority(b), Depth(b));
  });
}

void CSortMeshesByInvDist::Sort(RenderItem** first, RenderItem** last) {
  std::sort(first, last, [](const RenderItem* a, const RenderItem* b) {
    return std::make_pair(Priority(a), Depth(a)) > std::make_pair(Priority(b), Depth(b));
  });
}

void CSortMeshesByPriority::Sort(RenderItem** first, RenderItem** last) {
  std::sort(first, last, [](const RenderItem* a, const RenderItem* b) { return Priority(a) < Priority(b); });
  CSorter* effect = Create(CSortMeshesByEffect::kClassId);
  // The priority order already stands here; only the order inside each run is left unspecified.
  if (effect == nullptr) return;
  for (RenderItem** run = first; run < last;) {
    RenderItem** end = run + 1;
    while (end < last && Priority(*end) == Priority(*run)) ++end;
    // Priorities 1, 1, 2 give the runs [0, 2) and [2, 3); sorting inside a run cannot disturb the
    // priority order.
    effect->Sort(run, end);
    run = end;
  }
  delete effect;
}

}  // namespace RenderLib
