#pragma once
// GCLib::GraphicComponentVehicle: the graphic component of a race vehicle. Its main object is the
// collision shape (the "COLLISIONSHAPE" object of the first item tagged so), and it keeps the wheel
// list that the race's vehicle set-up fills: one record per physics wheel with the wheel's graphic
// item and the radius measured on it.
#include "gclib/component/GraphicComponent.h"
#include "genericlib/SmallObjAlloc.h"

namespace GCLib {

class GraphicComponentVehicle : public GraphicComponent, public SmallObjAlloc::SmallObject {
 public:
  static constexpr KIV::uint32 kClassId = 0x51A72CF5u;

  struct WheelRecord {
    KIV::int32 wheel = 0;
    GraphicItem* item = nullptr;
    float radius = 0.0f;
  };

  using GraphicComponent::GraphicComponent;

  KIV::uint32 GetClassId() const override { return kClassId; }
  bool IsKindOf(KIV::uint32 classId) const override { return classId == kClassId; }
  KIV::CObject3d* GetMainObject3d() const override { return GetCollisionShapeObject(); }
  KIV::CObject3d* GetCollisionShapeObject() const;

  // Appends a copy; null when memory is short.
  WheelRecord* AddWheelRecord(const WheelRecord& record);
  void ClearWheelRecords() { m_Wheels.Clear(); }
  int GetWheelRecordCount() const { return m_Wheels.Count(); }
  // Null outside the list.
  const WheelRecord* GetWheelRecord(int index) const {
    return index >= 0 && index < m_Wheels.Count() ? &m_Wheels[index] : nullptr;
  }
  // The first record of that physics wheel, or null.
  const WheelRecord* FindWheelRecord(KIV::int32 wheel) const;

  static GraphicComponentInterface* Create(KIV::uint32 inputClassLow, KIV::uint32 inputClassHigh);

 private:
  KIV::CGrowableArray<WheelRecord> m_Wheels;
};

}  // namespace GCLib
