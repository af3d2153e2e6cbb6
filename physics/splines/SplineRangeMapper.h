#pragma once
// Named stretches of a spline (given by two world points and a side) and the generic curve
// interfaces with their adapters for sampled splines and curve followers.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "physics/splines/CurveFollower.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace curvelib {

class SplineRangeMapper {
 public:
  enum RangeType : int32_t { OnlyRight = -1, BothSides = 0, OnlyLeft = 1 };

  class Range {
   public:
    virtual const KIV::uint64& GetClassID() const;
    virtual ~Range() = default;

    // Ranges come from the engine allocator (object kind), as the reflected class's instancer makes
    // them, so the mapper deletes ranges read from data and ranges built in code alike.
    static void* operator new(size_t size) noexcept;  // null when memory is short
    static void operator delete(void* block) noexcept;
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // "SplineRangeMapperRange", the root of the range family (key "ClassID").
    static KIV::Metadata::Class* GetMetadata();

    KIV::GVector3 vStartPoint;
    KIV::GVector3 vEndPoint;
    float fStartPos = 0.0f;
    float fLength = -1.0f;  // -1 until prepared
    RangeType eRangeType = BothSides;
  };

  SplineRangeMapper() = default;
  virtual const KIV::uint64& GetClassID() const;
  virtual ~SplineRangeMapper();
  SplineRangeMapper(const SplineRangeMapper&) = delete;
  SplineRangeMapper& operator=(const SplineRangeMapper&) = delete;

  // Destroys every range; the array's storage stays.
  void ClearRanges();
  // Binds the spline (not owned; null unbinds it), then UpdateRanges.
  void SetSpline(const CZL_SampledSpline* spline);
  // Places every range on the spline by the samples nearest to its end points (given in either
  // order: the range begins at the nearer one and has a positive length), then sorts the ranges by
  // start, keeping the array order of equal starts. A range without both samples (no spline, or a
  // spline without samples) keeps its values and is only sorted.
  void UpdateRanges();
  // The same as UpdateRanges, for the owners that bind the spline themselves.
  void PrepareRanges() { UpdateRanges(); }
  // The first range holding the distance (both bounds inclusive) on the given side (0: any side;
  // otherwise that side or both sides); the count of ranges when none does.
  int FindRangeIndex(float distance, int side) const;
  Range* FindRange(float distance, int side) const;

  // "SplineRangeMapper", the root of the mapper family (key "ClassID").
  static KIV::Metadata::Class* GetMetadata();

  const CZL_SampledSpline* m_pSpline = nullptr;
  KIV::CGrowableArray<Range*> m_oRanges;  // owned
};

// "curvelib::SplineRangeMapper::RangeType": "OnlyLeft", "OnlyRight", "BothSides".
const KIV::Metadata::Enum* GetEnumMetadata(SplineRangeMapper::RangeType);

template <class Point>
class AbstractParametricCurve {
 public:
  virtual ~AbstractParametricCurve() = default;
  virtual float GetParameter(const Point& point) const = 0;
  virtual float GetLength() const = 0;
};

template <class Point>
class AbstractCurveFollower {
 public:
  virtual ~AbstractCurveFollower() = default;
  virtual void Follow(const Point& point) { (void)point; }
};

class SampledSplineWrapper : public AbstractParametricCurve<KIV::GVector3> {
 public:
  explicit SampledSplineWrapper(const CZL_SampledSpline* spline = nullptr) : Spline(spline) {}
  // Distance from the start of the sample nearest to the point (a full scan, nearer than about
  // 1000 units); 0 for a point farther away or a spline without samples.
  float GetParameter(const KIV::GVector3& point) const override;
  float GetLength() const override { return Spline != nullptr ? Spline->Length : 0.0f; }

  const CZL_SampledSpline* Spline;
};

class SampledSplineFollowerWrapper : public AbstractCurveFollower<KIV::GVector3> {
 public:
  void Follow(const KIV::GVector3& point) override { (void)point; }
  // Copies the follower's current sample and its distance from the start.
  void Refresh();

  KIV::GVector3 CurrentPoint;
  KIV::GVector3 CurrentTangent;
  KIV::GVector3 CurrentSide;
  float CurrentParameter = 0.0f;
  int32_t Reserved = 0;
  const CZL_CurveFollower* Follower = nullptr;
};

}  // namespace curvelib
