#pragma once
// Sampled splines: a track's racing line, pit lane and other lines, each an array of samples taken at
// a regular spacing, and the link table that joins samples of two splines. Read from a spline
// package (".buf", little-endian, versions 8 and 9) through the game's file system.
#include <cmath>
#include <cstdint>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"

class CZL_SampledSpline;
namespace KIV::Metadata {
class Class;
}

// One sample.
class CZL_SplineInfo {
 public:
  KIV::GVector3 Point;
  KIV::GVector3 Side;     // horizontal unit vector across the track, computed at load
  KIV::GVector3 Tangent;  // unit vector towards the next sample, computed at load
  float EndDistance = 0.0f;  // along the spline to its end
  float InvRadius = 0.0f;
  float LeftDistance = 0.0f;
  float RightDistance = 0.0f;
  float LeftRespawnDistance = 0.0f;
  float RightRespawnDistance = 0.0f;
  KIV::GVector3 Reserved;
  uint32_t SampleTag = 0xFFFFFFFFu;
  uint8_t SampleFlagsA = 255;
  uint8_t SampleFlagsB = 0;
  uint8_t CheckpointSector = 0;  // set by the race's play manager, not stored in packages

  // `steps` places away: wraps on a closed spline, null past either end of an open one.
  const CZL_SplineInfo* GetNeighbour(const CZL_SampledSpline& spline, int steps) const;
  // To the next point (from the previous one at the end of an open spline); (0, 0, 1) for a sample
  // without neighbours. Not normalised.
  KIV::GVector3 GetTangent(const CZL_SampledSpline& spline) const;
  // (d.z, 0, -d.x) / |(d.x, d.z)| of the same difference; zero when the samples lie closer than
  // 0.000001 horizontally or there is no neighbour.
  KIV::GVector3 GetSideXZ(const CZL_SampledSpline& spline) const;
  // The difference the frame is taken from: to the next point, or from the previous point at the
  // end of an open spline. False when the sample has neither neighbour.
  bool GetFrameDifference(const CZL_SampledSpline& spline, KIV::GVector3& d) const;
  KIV::GVector3 GetLeftPoint(const CZL_SampledSpline& spline) const;
  KIV::GVector3 GetRightPoint(const CZL_SampledSpline& spline) const;

  // "SplineInfo": the point, frame, distances and borders; the reserved vector, tag and flags are
  // not reflected.
  static KIV::Metadata::Class* GetMetadata();

 private:
  // GetFrameDifference of a sample that is not one of the spline's, through GetNeighbour.
  bool GetFrameDifferenceOutside(const CZL_SampledSpline& spline, KIV::GVector3& d) const;
  // Warns of samples too close together for a side; the zero side.
  static KIV::GVector3 NoSideXZ();
};

struct CZL_SplineLink {
  CZL_SampledSpline* SplineA = nullptr;
  CZL_SampledSpline* SplineB = nullptr;
  int32_t SampleA = 0;
  int32_t SampleB = 0;
};

// The links of a package; the table owns its array.
class CZL_SplineLinkTable {
 public:
  CZL_SplineLink* Links = nullptr;
  int32_t Count = 0;

  // The first link whose A side is on `spline` within [sample - window, sample + window], or whose
  // B side is; null when none.
  const CZL_SplineLink* FindLink(const CZL_SampledSpline* spline, int sample, int window) const;
  // The same, a side counting only when the spline at the link's other end has the given id.
  const CZL_SplineLink* FindLinkToSpline(KIV::CObjectId otherId, const CZL_SampledSpline* spline, int sample,
                                         int window) const;
  CZL_SplineLinkTable() = default;
  ~CZL_SplineLinkTable() { Release(); }
  CZL_SplineLinkTable(const CZL_SplineLinkTable&) = delete;
  CZL_SplineLinkTable& operator=(const CZL_SplineLinkTable&) = delete;
  // Frees the array and empties the table.
  void Release();

 private:
  const CZL_SplineLink* Find(const KIV::CObjectId* otherId, const CZL_SampledSpline* spline, int sample,
                             int window) const;
};

// The package's file records (sizes as stored).
struct SZL_SampledSplinePackageHeader {
  uint8_t Unused[3];
  uint8_t Version;
  int32_t SplineCount;
  int32_t LinkCount;
  uint8_t Reserved[20];
};
struct SZL_SampledSplineHeader {
  int32_t SampleCount;
  int32_t Unused;
  float Length;
  int32_t Closed;
  char Name[48];  // 16 bytes in version 8
};
struct SZL_SplineInfoRecord {
  float Point[3];
  float EndDistance, InvRadius, LeftDistance, RightDistance, LeftRespawnDistance, RightRespawnDistance;
  uint32_t SampleTag;
  uint8_t SampleFlagsA, SampleFlagsB;
  uint8_t Padding[2];
};
struct SZL_SampledSplineLinkNode {
  int32_t m_iSplineAId, m_iSplineBId, m_iSampleAId, m_iSampleBId;
};
static_assert(sizeof(SZL_SampledSplinePackageHeader) == 32, "package header layout");
static_assert(sizeof(SZL_SampledSplineHeader) == 64, "spline header layout");
static_assert(sizeof(SZL_SplineInfoRecord) == 44, "sample record layout");
static_assert(sizeof(SZL_SampledSplineLinkNode) == 16, "link node layout");

class CZL_SampledSpline {
 public:
  static constexpr int kNameSize = 48;

  char Name[kNameSize] = {};
  KIV::CObjectId Id;
  CZL_SplineInfo* Sample = nullptr;  // a counted engine array (KIV::Metadata::AlignedNewArray)
  int32_t SampleCount = 0;
  float Length = -1.0f;
  bool Closed = false;
  // A number no other spline object of the process had, renewed whenever the samples are freed: a
  // spline made at a freed one's address, or samples replaced in place, are told from the old ones.
  uint64_t Serial = NextSerial();

  CZL_SampledSpline() = default;
  ~CZL_SampledSpline() { Clear(); }
  CZL_SampledSpline(const CZL_SampledSpline&) = delete;
  CZL_SampledSpline& operator=(const CZL_SampledSpline&) = delete;

  // Frees the samples; Length -1. Name, Id and Closed stay.
  void Clear();
  // Keeps at most 47 characters of the name, Id the hash of all of it; a null name keeps both.
  void Setup(const char* name, float length, bool closed);
  // Replaces the samples by `count` default samples (none for count <= 0); false when memory is short.
  bool Allocate(int count);

  // The sample at an index, null outside [0, count).
  CZL_SplineInfo* GetSplineInfo(int index) const {
    return (index < 0 || index >= SampleCount) ? nullptr : Sample + index;
  }
  CZL_SplineInfo* GetSample(int index) const { return GetSplineInfo(index); }
  int IndexOf(const CZL_SplineInfo* sample) const { return int(sample - Sample); }
  // The index one place before (step -1) or after (step +1) an index in [0, count): wraps on a
  // closed spline, -1 past either end of an open one. GetNeighbour's answer without its division.
  int StepIndex(int index, int step) const {
    index += step;
    if (index < 0) return Closed ? SampleCount - 1 : -1;
    if (index >= SampleCount) return Closed ? 0 : -1;
    return index;
  }
  // `offset` places after `sample`, wrapped into the spline whether closed or not.
  CZL_SplineInfo* GetSampleWrapped(const CZL_SplineInfo* sample, int offset) const;
  // The sample nearest to a point: a coarse pass skipping ahead by half the distance found, then a
  // fine pass. Null on a spline without samples.
  CZL_SplineInfo* FindNearestSample(const KIV::GVector3& point) const;
  // The index of the sample whose EndDistance is nearest to `distanceToEnd`, searched in a window
  // around an estimate; -1 without samples.
  int GetSampleIndexAtDistance(float distanceToEnd) const;
  // Recomputes every sample's Side and Tangent from the points.
  void ComputeFrames();

  // Reads a package into splines[0 .. capacity - 1] and the link table. -1 for an empty name, a file
  // that does not open, an unknown version or a truncated file; the package's spline count when
  // `splines` is null or capacity 0; otherwise the number of splines loaded.
  static int32_t LoadPackage(const char* fileName, CZL_SampledSpline** splines, int capacity,
                             CZL_SplineLinkTable* links);
  // The same from bytes in memory.
  static int32_t LoadPackageFromBuffer(const void* data, size_t size, CZL_SampledSpline** splines, int capacity,
                                       CZL_SplineLinkTable* links);

  // "SampledSpline": name, id, samples (counted by SampleCount), length, closed.
  static KIV::Metadata::Class* GetMetadata();

 private:
  static uint64_t NextSerial();
};

// Inline: the track-distance scans ask every sample of a spline for its side.
inline bool CZL_SplineInfo::GetFrameDifference(const CZL_SampledSpline& spline, KIV::GVector3& d) const {
  const int at = spline.IndexOf(this);
  if (at < 0 || at >= spline.SampleCount) return GetFrameDifferenceOutside(spline, d);
  const int nextAt = spline.StepIndex(at, 1);
  if (nextAt >= 0 && nextAt != at) {
    const KIV::GVector3& next = spline.Sample[nextAt].Point;
    d = KIV::GVector3{next.x - Point.x, next.y - Point.y, next.z - Point.z};
    return true;
  }
  const int prevAt = spline.StepIndex(at, -1);
  if (prevAt >= 0 && prevAt != at) {
    const KIV::GVector3& prev = spline.Sample[prevAt].Point;
    d = KIV::GVector3{Point.x - prev.x, Point.y - prev.y, Point.z - prev.z};
    return true;
  }
  return false;
}

inline KIV::GVector3 CZL_SplineInfo::GetSideXZ(const CZL_SampledSpline& spline) const {
  KIV::GVector3 d;
  if (!GetFrameDifference(spline, d)) return KIV::GVector3{};
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  if (horizontal < 0.000001f) return NoSideXZ();
  return KIV::GVector3{d.z / horizontal, 0.0f, -d.x / horizontal};
}

// Vector helpers of the spline code and its users (a matrix is 4 x 4 floats, row after row).
namespace KIV {
struct GMatrix;
GVector3 Normalized(const GVector3& v);
float AngleTo(const GVector3& a, const GVector3& b);
GVector3 RemoveComponent(const GVector3& v, const GVector3& unitAxis);
GVector3 RotateVector(const GMatrix& m, const GVector3& v);
void RotateVectorInPlace(const GMatrix& m, GVector3& v);
void SetTranslation(GMatrix& m, const GVector3& v);
void TransformBy(GVector3& v, const GMatrix& m);
}  // namespace KIV
// (pitch, yaw, roll) of a direction: pitch = asin(-u.y) clamped at +-pi/2 beyond 0.9999, yaw =
// atan2(u.x, u.z), roll 0.
KIV::GVector3 DirectionToEuler(const KIV::GVector3& direction);
