#pragma once
// MarkerList: the jumps of one track spline, sorted by their distance from the spline's end from the
// largest to the smallest (the order a vehicle driving forwards meets them), built from pairs of
// track points across the spline.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class CZL_SampledSpline;
class MarkerSection;

class MarkerList {
 public:
  struct Entry {
    float Marker = 0.0f;       // "EndDistance" of the sample nearest the jump's centre
    float RightExtent = 0.0f;  // the first point's distance from the spline, "RightDistance" side
    float LeftExtent = 0.0f;   // the second point's distance, "LeftDistance" side
    KIV::GVector3 Direction;   // horizontal direction of travel over the jump
    KIV::GVector3 Centre;
    bool ScrubJump = false;  // the second point's name contains "Scrub"
    float MeanCurvature = 0.0f;
  };

  // Pairs (0, 1), (2, 3), ... of the points; a pair whose centre finds no sample or that does not
  // cross the spline from its right to its left side is left out.
  void Build(const CZL_SampledSpline& spline, const MarkerSection& points);
  // The distance forwards from x to the next marker; an empty list gives -1 (open) or length + 1 + x
  // (closed).
  float DistanceToNext(float x) const;
  const Entry* FindNext(float x) const;
  // Both answers from one walk of the list: the next marker (null for an empty list) and
  // DistanceToNext(x) in `distance`.
  const Entry* FindNext(float x, float& distance) const;
  // The direction of the next marker ahead of x: the nearest one below x; past the last one of a
  // closed list, the first of the next lap; unit Z when there is none.
  KIV::GVector3 GetNextDirection(float x) const;

  const KIV::CGrowableArray<Entry>& GetEntries() const { return m_Entries; }
  float GetLength() const { return m_fLength; }
  bool IsClosed() const { return m_bClosed; }

 private:
  // The index giving DistanceToNext, -1 for an empty list.
  int NextIndex(float x, float& distance) const;

  KIV::CGrowableArray<Entry> m_Entries;
  float m_fLength = 0.0f;
  bool m_bClosed = false;
};

// The autodrive zones of the paddock spline, in the order of the point list.
class AutodriveZoneList {
 public:
  struct AutodriveZoneRange {
    float StartDistance = 0.0f;
    float EndDistance = 0.0f;
    bool Closed = false;
    KIV::int32 StartSample = 0;
    KIV::int32 EndSample = 0;
  };

  void Build(const CZL_SampledSpline& spline, const MarkerSection& points);
  const KIV::CGrowableArray<AutodriveZoneRange>& GetZones() const { return m_Zones; }

 private:
  KIV::CGrowableArray<AutodriveZoneRange> m_Zones;
};
