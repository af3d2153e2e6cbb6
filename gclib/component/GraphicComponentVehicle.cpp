/*
 * Registers the creator as a side effect of a constant's start-up initialiser, looks up the
 * collision shape by tag in two steps, item then object, and stores and searches the wheel
 * records.
 */
#include "gclib/component/GraphicComponentVehicle.h"

#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"

namespace GCLib {

namespace {

const KIV::uint64 kCollisionShape = KIV::Hash64("COLLISIONSHAPE");

const bool g_vehicleComponentRegistered = [] {
  GraphicComponentRegistry::Instance().Register(GraphicComponentVehicle::kClassId, &GraphicComponentVehicle::Create);
  return true;
}();

}  // namespace

GraphicComponentInterface* GraphicComponentVehicle::Create(KIV::uint32 inputClassLow, KIV::uint32 inputClassHigh) {
  (void)g_vehicleComponentRegistered;
  return new GraphicComponentVehicle(inputClassLow, inputClassHigh);
}

KIV::CObject3d* GraphicComponentVehicle::GetCollisionShapeObject() const {
  KIV::CGrowableArray<GraphicItem*> items;
  CollectGraphicItemsWithTag(kCollisionShape, items);
  if (items.IsEmpty()) return nullptr;
  // Only the first tagged item is searched; if none of its objects carries the tag itself, the
  // answer is null even when a later item has one.
  const GraphicItem* item = items[0];
  for (int i = 0; i < item->GetObjectCount(); ++i) {
    const GraphicItem::ObjectEntry& entry = item->GetObjectEntry(i);
    for (const KIV::uint64 tag : entry.tags) {
      if (tag == kCollisionShape) return entry.object;
    }
  }
  return nullptr;
}

GraphicComponentVehicle::WheelRecord* GraphicComponentVehicle::AddWheelRecord(const WheelRecord& record) {
  if (!m_Wheels.PushBack(record)) return nullptr;
  // Points into the list, so a later append may move the record and leave the pointer stale.
  return &m_Wheels.Back();
}

const GraphicComponentVehicle::WheelRecord* GraphicComponentVehicle::FindWheelRecord(KIV::int32 wheel) const {
  for (const WheelRecord& record : m_Wheels) {
    if (record.wheel == wheel) return &record;
  }
  return nullptr;
}

}  // namespace GCLib
