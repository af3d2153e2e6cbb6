#pragma once
// The spline processors: objects ordered by their distance along the main track spline, pool slots
// given to a window of poolSize consecutive objects. The static processor slides the window with the
// followed vehicle, rebinding the slot of the object left behind to the one coming into range; the
// fixed processor keeps the first window for the whole race.
#include "collidables/CollidableObjectsProcessor.h"

class CZL_SampledSpline;
class CZL_SplineLinkTable;

class SplineCollidableObjectsProcessor : public CollidableObjectsPoolProcessor {
 public:
  SplineCollidableObjectsProcessor(const CZL_SampledSpline* spline, const CZL_SplineLinkTable* splineUserData,
                                   const CObjectId& id, KIV::int32 poolSize, float minDim, float maxDim,
                                   KIV::uint64 behaviourType);
  ~SplineCollidableObjectsProcessor() override;

  const KIV::uint64& GetClassID() const override;
  void Initialize(Physics::World* world, ObjectTable& table, bool keepAll) override;
  void RestoreObjectsState(ObjectTable&) override {}
  void ApplyDynamicsState(ObjectTable&) override {}
  bool WriteDynamicsState(NET::BitStream&) override { return false; }
  bool ReadDynamicsState(NET::BitStream&) override { return false; }
  void WriteGraphicsState(NET::BitStream&) override {}
  void ReadGraphicsState(NET::BitStream&) override {}
  void InterpolateGraphicsState(NET::BitStream&, NET::BitStream&, float, bool, int, ObjectTable&) override {}
  void WriteObjectsState(NET::BitStream&) override {}
  void ReadObjectsState(NET::BitStream&) override {}
  float GetLookaheadDistance(float referenceDistance) override;

  // Acceptance by the object's spline sample: refused when the sample lies more than 30 from the
  // box centre and the box's diagonal is under 10.
  bool AcceptsObject(const CDeformableCollidableObj3d& object) const;
  // The fixed and static AddObject.
  void AddSplineObject(CDeformableCollidableObj3d* object, ObjectTable& table);
  // The fixed and static Reset.
  void ResetWindow(ObjectTable& table);

  KIV::uint32 WrapIndex(KIV::int64 i) const;
  float UnwrapKey(float r, float key) const;
  bool ShouldSlide(KIV::int32 from, KIV::int32 to, bool forward, float r);
  bool SlideForward(ObjectTable& table, float r);
  bool SlideBackward(ObjectTable& table, float r);
  void ActivateSlot(int slotIndex, KIV::uint32 instanceIndex, CDeformableCollidableObj3d* object, ObjectTable& table);
  void RefreshSlot(ObjectInstance& instance);

  bool IsInitialized() const { return m_initialized; }
  KIV::int32 GetRangeFrom() const { return m_rangeFrom; }
  KIV::int32 GetRangeTo() const { return m_rangeTo; }
  bool UsesShapeClass(int shapeClass) const { return shapeClass >= 0 && shapeClass < kShapeClasses && m_shapeClasses[shapeClass]; }

 protected:
  bool m_initialized = false;
  KIV::int32 m_firstIndex = 0;
  KIV::int32 m_rangeFrom = 0;
  KIV::int32 m_rangeTo = 0;
  const CZL_SampledSpline* m_spline;
  const CZL_SplineLinkTable* m_splineUserData;
  KIV::CGrowableArray<KIV::uint8> m_freeSlots;
  bool m_shapeClasses[kShapeClasses] = {};
  KIV::CGrowableArray<KIV::uint32> m_awake;
  KIV::CGrowableArray<KIV::uint32> m_moving;

 private:
  float KeyAt(KIV::uint32 position) const { return InstanceAtPosition(static_cast<int>(position)).Position; }
  void NotifyBound(int slotIndex);
};

class FixedObjectsProcessor : public SplineCollidableObjectsProcessor {
 public:
  using SplineCollidableObjectsProcessor::SplineCollidableObjectsProcessor;
  void AddObject(CDeformableCollidableObj3d* object, ObjectTable& table) override { AddSplineObject(object, table); }
  void Update(ObjectTable&, const CZL_CurveFollower*) override {}
  void Reset(ObjectTable& table) override { ResetWindow(table); }
  bool AcceptsDynamicObjects() const override { return false; }
};

class StaticObjectsProcessor : public SplineCollidableObjectsProcessor {
 public:
  using SplineCollidableObjectsProcessor::SplineCollidableObjectsProcessor;
  void AddObject(CDeformableCollidableObj3d* object, ObjectTable& table) override { AddSplineObject(object, table); }
  void Update(ObjectTable& table, const CZL_CurveFollower* follower) override;
  void Reset(ObjectTable& table) override { ResetWindow(table); }
  bool AcceptsDynamicObjects() const override { return false; }
};
