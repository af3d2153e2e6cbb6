/*
 * Turns a spline package into sampled splines and a link table, then answers neighbour, distance
 * and nearest-point questions on them. A load reads the file into a byte buffer, fills the
 * caller's splines, derives side and tangent from the points, and stores links as pointers to
 * those splines, so the splines must outlive any use of the links. Clearing or reallocating a
 * spline frees its samples and renews its serial, which ends the life of sample pointers taken
 * before. A sample does not know its spline, so its frame methods take the spline as an argument.
 */
#include "physics/splines/SampledSpline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "genericlib/math/GMatrix.h"
#include "genericlib/math/MathHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Instancer.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/terrain/TerrainFileReader.h"

namespace {

const KIV::LogContext& SplineLog() {
  static const KIV::LogContext log("/Libs/CollisionLib/Splines");
  return log;
}

constexpr size_t kPackageHeaderSize = 32;
constexpr size_t kRecordSize = 44;  // 42 bytes of fields rounded up to a multiple of 4
constexpr size_t kLinkNodeSize = 16;

// Both versions have 16 bytes of fixed fields; the rest is the name, 48 bytes in version 9 and 16
// in version 8.
size_t SplineHeaderSize(int version) { return version == 9 ? 64 : 32; }

KIV::GVector3 SplineDifference(const KIV::GVector3& a, const KIV::GVector3& b) {
  return KIV::GVector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

// floor(d / 2) in double for a distance d (at least zero, infinite or NaN), without the sign
// handling of std::floor: below 2^52 the truncation is the floor, above it (and for infinity and
// NaN) the value is its own floor.
double FloorOfHalf(float d) {
  const double half = double(d) * 0.5;
  return half < 4503599627370496.0 ? double(static_cast<long long>(half)) : half;
}

}  // namespace

// ---- CZL_SplineInfo ----

const CZL_SplineInfo* CZL_SplineInfo::GetNeighbour(const CZL_SampledSpline& spline, int steps) const {
  const int count = spline.SampleCount;
  if (count <= 0) return nullptr;
  // The sum is made in 64 bits so that a large step cannot overflow. In C++ the remainder keeps
  // the sign of the dividend: with 10 samples, one step back from index 0 gives -1 % 10 = -1, and
  // adding the count gives 9.
  long long index = (long long)spline.IndexOf(this) + steps;
  if (spline.Closed) {
    index %= count;
    if (index < 0) index += count;
  }
  // The range is tested before the value is narrowed to int; -1 makes GetSample answer null.
  return spline.GetSample(index < 0 || index >= count ? -1 : int(index));
}

KIV::GVector3 CZL_SplineInfo::GetTangent(const CZL_SampledSpline& spline) const {
  KIV::GVector3 d;
  if (!GetFrameDifference(spline, d)) return KIV::GVector3{0.0f, 0.0f, 1.0f};
  return d;
}

bool CZL_SplineInfo::GetFrameDifferenceOutside(const CZL_SampledSpline& spline, KIV::GVector3& d) const {
  // On a closed spline with one sample the neighbour wraps round to the sample itself, which would
  // give a zero difference, so it counts as no neighbour.
  if (const CZL_SplineInfo* next = GetNeighbour(spline, 1); next != nullptr && next != this) {
    d = SplineDifference(next->Point, Point);
    return true;
  }
  if (const CZL_SplineInfo* prev = GetNeighbour(spline, -1); prev != nullptr && prev != this) {
    d = SplineDifference(Point, prev->Point);
    return true;
  }
  return false;
}

KIV::GVector3 CZL_SplineInfo::NoSideXZ() {
  SplineLog().Warning("CZL_SplineInfo::GetSideXZ: distanza trai i campioni troppo piccola?");
  // With a zero side, GetLeftPoint and GetRightPoint both fall on the sample's own point.
  return KIV::GVector3{};
}

KIV::GVector3 CZL_SplineInfo::GetLeftPoint(const CZL_SampledSpline& spline) const {
  // Left lies along +side and right along -side. For a spline running along +z the side is (1, 0,
  // 0), so a LeftDistance of 5 puts the left point 5 units towards +x, at the sample's own height.
  const KIV::GVector3 side = GetSideXZ(spline);
  return KIV::GVector3{Point.x + side.x * LeftDistance, Point.y + side.y * LeftDistance,
                       Point.z + side.z * LeftDistance};
}

KIV::GVector3 CZL_SplineInfo::GetRightPoint(const CZL_SampledSpline& spline) const {
  const KIV::GVector3 side = GetSideXZ(spline);
  return KIV::GVector3{Point.x - side.x * RightDistance, Point.y - side.y * RightDistance,
                       Point.z - side.z * RightDistance};
}

// ---- CZL_SplineLinkTable ----

const CZL_SplineLink* CZL_SplineLinkTable::Find(const KIV::CObjectId* otherId, const CZL_SampledSpline* spline,
                                                int sample, int window) const {
  if (spline == nullptr || Links == nullptr) return nullptr;
  // Computed in 64 bits, as sample + window could overflow an int. The window is cut at the ends
  // and does not wrap, even on a closed spline: sample 3 with window 5 accepts from 0 to 8.
  const long long low = std::max(0LL, (long long)sample - window);
  const long long high = std::min((long long)spline->SampleCount, (long long)sample + window);
  auto inWindow = [&](int index) { return index >= low && index <= high; };
  for (int i = 0; i < Count; ++i) {
    const CZL_SplineLink& link = Links[i];
    // The window applies to the end on the given spline, the id to the spline at the opposite end.
    // The first match in table order wins, not the closest one.
    const bool aSide = link.SplineA == spline && inWindow(link.SampleA) &&
                       (otherId == nullptr || (link.SplineB != nullptr && link.SplineB->Id == *otherId));
    const bool bSide = link.SplineB == spline && inWindow(link.SampleB) &&
                       (otherId == nullptr || (link.SplineA != nullptr && link.SplineA->Id == *otherId));
    if (aSide || bSide) return &link;
  }
  return nullptr;
}

const CZL_SplineLink* CZL_SplineLinkTable::FindLink(const CZL_SampledSpline* spline, int sample, int window) const {
  return Find(nullptr, spline, sample, window);
}

const CZL_SplineLink* CZL_SplineLinkTable::FindLinkToSpline(KIV::CObjectId otherId, const CZL_SampledSpline* spline,
                                                            int sample, int window) const {
  return Find(&otherId, spline, sample, window);
}

void CZL_SplineLinkTable::Release() {
  // Matches the new[] of LoadPackageFromBuffer. Resetting the pointer and count lets Release run
  // again, as the destructor does, without freeing twice.
  delete[] Links;
  Links = nullptr;
  Count = 0;
}

// ---- CZL_SampledSpline ----

uint64_t CZL_SampledSpline::NextSerial() {
  // Splines are made on the resource worker too.
  static std::atomic<uint64_t> s_last{0};
  // Only uniqueness matters and no other data is published through the counter, so relaxed order
  // is enough. The first serial is 1.
  return s_last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CZL_SampledSpline::Clear() {
  // The same array kind the reflected "Sample" property builds, so either may free the other's.
  KIV::Metadata::DeleteArray(Sample);
  Sample = nullptr;
  SampleCount = 0;
  Length = -1.0f;
  Serial = NextSerial();
}

bool CZL_SampledSpline::Allocate(int count) {
  // The old samples go first, so a failed allocation leaves an empty spline, not the previous one.
  // Length is -1 until Setup is called.
  Clear();
  if (count <= 0) return true;
  Sample = KIV::Metadata::AlignedNewArray<CZL_SplineInfo>(count, KIV::Metadata::kArrayAlignment);
  if (Sample == nullptr) return false;
  SampleCount = count;
  return true;
}

void CZL_SampledSpline::Setup(const char* name, float length, bool closed) {
  if (name != nullptr) {
    // One byte is kept for the terminator.
    const size_t n = strnlen(name, kNameSize - 1);
    std::memcpy(Name, name, n);
    Name[n] = '\0';
    Id = KIV::CObjectId(name);
  }
  Length = length;
  Closed = closed;
}

CZL_SplineInfo* CZL_SampledSpline::GetSampleWrapped(const CZL_SplineInfo* sample, int offset) const {
  if (SampleCount <= 0 || sample == nullptr) return nullptr;
  // Unlike GetNeighbour this wraps on open splines too: offset 1 from the last sample gives sample
  // 0.
  long long index = ((long long)IndexOf(sample) + offset) % SampleCount;
  if (index < 0) index += SampleCount;
  return Sample + index;
}

CZL_SplineInfo* CZL_SampledSpline::FindNearestSample(const KIV::GVector3& point) const {
  if (SampleCount <= 0) return nullptr;
  auto distanceTo = [&](int index) {
    const KIV::GVector3 d = SplineDifference(point, Sample[index].Point);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  };
  float best = 10000000.0f;
  // refineStart is the coarse stop before the best one, and overshoot the first stop after it that
  // was no nearer. Together they bracket the stretch that the fine pass searches one by one.
  int bestIndex = 0, refineStart = 0, overshoot = -1, previous = 0, current = 0;
  for (;;) {
    const float d = distanceTo(current);
    if (best > d) {
      best = d;
      bestIndex = current;
      refineStart = previous;
      overshoot = -1;
    } else if (overshoot < 0) {
      overshoot = current;
    }
    // Far from the spline the walk skips half the distance found: samples lie about 1 unit apart.
    const double skip = FloorOfHalf(d);
    // With samples 1 unit apart along x from 0 and the point at x = 30, the stops are 0, 16, 24,
    // 28, 30, 31 and so on. The best is 30, and the fine pass covers 28 to 30. The added 1
    // guarantees progress when the skip is 0; a NaN distance fails the comparison, takes the full
    // count as its skip and ends the walk.
    const double next = double(current) + (skip < double(SampleCount) ? skip : double(SampleCount)) + 1.0;
    if (!(next < double(SampleCount))) break;
    previous = current;
    current = int(next);
  }
  const int end = overshoot >= 0 ? overshoot : SampleCount - 1;
  for (int i = refineStart; i < end; ++i) {
    const float d = distanceTo(i);
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return Sample + bestIndex;
}

int CZL_SampledSpline::GetSampleIndexAtDistance(float distanceToEnd) const {
  const int n = SampleCount;
  if (n <= 0) return -1;
  float r = Length != 0.0f ? distanceToEnd / Length : 0.0f;
  // The negated test also catches NaN, and a negative ratio such as the one a cleared spline's
  // Length of -1 gives.
  if (!(r >= 0.0f)) r = 0.0f;
  if (r > 1.0f) r = 1.0f;
  // Distances run to the end, so the ratio is turned round. With 1001 samples, Length 1000 and
  // distance 250, the estimate is 1000 * 0.75 = 750, half is 5, and samples 745 to 754 are
  // compared.
  const int estimate = std::max(0, int(std::floor(double(n - 1) * (1.0 - double(r)))));
  const int half = std::max(1, int(std::floor(n * 0.005)));
  const int start = std::max(estimate - half, 0);
  const int stop = std::min(start + 2 * half, n);
  int result = estimate;
  float best = 3.402823466e+38f;
  for (int i = start; i < stop; ++i) {
    const float diff = std::fabs(Sample[i].EndDistance - distanceToEnd);
    if (diff < best) {
      best = diff;
      result = i;
    }
  }
  return result;
}

// Needs the points of all samples in place, since a frame reads its neighbour's point. Side and
// Tangent are never inputs here, so one pass in any order would do. A lone sample gets tangent (0,
// 0, 1) but a zero side.
void CZL_SampledSpline::ComputeFrames() {
  for (int i = 0; i < SampleCount; ++i) {
    CZL_SplineInfo& info = Sample[i];
    info.Side = info.GetSideXZ(*this);
    KIV::GVector3 t = info.GetTangent(*this);
    const float length = t.Length();
    info.Tangent = length > 0.0f ? KIV::GVector3{t.x / length, t.y / length, t.z / length} : KIV::GVector3{};
  }
}

int32_t CZL_SampledSpline::LoadPackage(const char* fileName, CZL_SampledSpline** splines, int capacity,
                                       CZL_SplineLinkTable* links) {
  if (fileName == nullptr || fileName[0] == '\0') return -1;
  std::vector<KIV::uint8> bytes;
  if (!CollisionLib::ReadTerrainFile(fileName, bytes)) return -1;
  return LoadPackageFromBuffer(bytes.data(), bytes.size(), splines, capacity, links);
}

int32_t CZL_SampledSpline::LoadPackageFromBuffer(const void* data, size_t size, CZL_SampledSpline** splines,
                                                 int capacity, CZL_SplineLinkTable* links) {
  CollisionLib::TerrainFileReader in(data, size, false);
  in.Skip(3);
  const int version = in.U8();
  const int32_t splineCount = in.I32();
  const int32_t linkCount = in.I32();
  in.Skip(20);
  if (in.Failed()) {
    SplineLog().Error("CZL_SampledSpline::LoadPackage: truncated package header");
    return -1;
  }
  if (version != 8 && version != 9) {
    SplineLog().Error("CZL_SampledSpline::LoadPackage: unknown package version %d", version);
    return -1;
  }
  if (splineCount < 0 || linkCount < 0) {
    SplineLog().Error("CZL_SampledSpline::LoadPackage: the package counts %d splines and %d links", splineCount,
                      linkCount);
    return -1;
  }
  // Lets a caller ask for the spline count first and provide the objects afterwards; no spline or
  // link is touched.
  if (splines == nullptr || capacity <= 0) return splineCount;

  // Gives 48 or 16, so the 49-byte buffer below has room for a terminator even when the stored
  // name fills its field.
  const size_t nameSize = SplineHeaderSize(version) - 16;
  int32_t loaded = 0;
  for (int32_t i = 0; i < splineCount; ++i) {
    const int32_t sampleCount = in.I32();
    in.Skip(4);
    const float length = in.F32();
    const int32_t closed = in.I32();
    char name[49] = {};
    in.Bytes(name, nameSize);
    name[nameSize] = '\0';
    // Must come before the cast to an unsigned 64-bit count below, which would turn a negative
    // number into a huge one.
    if (sampleCount < 0) {
      SplineLog().Error("CZL_SampledSpline::LoadPackage: spline %d counts %d samples", i, sampleCount);
      if (i < capacity && splines[i] != nullptr) splines[i]->Clear();
      return -1;
    }
    const bool fits = !in.Failed() && in.Holds(KIV::uint64(sampleCount), kRecordSize);
    if (i >= capacity) {
      // Splines beyond the capacity are passed over so that the links are read from their place.
      if (!fits) return -1;
      in.Skip(size_t(std::max(sampleCount, 0)) * kRecordSize);
      continue;
    }
    CZL_SampledSpline* spline = splines[i];
    if (spline == nullptr) return -1;
    // Cleared before the size test, so a truncated record leaves this spline empty. Splines loaded
    // earlier in the same call keep their new contents although the call returns -1.
    spline->Clear();
    if (!fits) {
      SplineLog().Error("CZL_SampledSpline::LoadPackage: spline %d is truncated", i);
      return -1;
    }
    if (!spline->Allocate(sampleCount)) return -1;
    for (int32_t s = 0; s < spline->SampleCount; ++s) {
      CZL_SplineInfo& info = spline->Sample[s];
      // The reads follow the stored order: nine floats, the tag and two flag bytes make 42 bytes,
      // and the skip of 2 completes the 44-byte record.
      info.Point.x = in.F32();
      info.Point.y = in.F32();
      info.Point.z = in.F32();
      info.EndDistance = in.F32();
      info.InvRadius = in.F32();
      info.LeftDistance = in.F32();
      info.RightDistance = in.F32();
      info.LeftRespawnDistance = in.F32();
      info.RightRespawnDistance = in.F32();
      info.SampleTag = in.U32();
      info.SampleFlagsA = in.U8();
      info.SampleFlagsB = in.U8();
      in.Skip(2);
    }
    // The frames are computed before Setup, with the Closed flag the spline held before this load.
    spline->ComputeFrames();
    // Has to follow Allocate, which resets Length to -1.
    spline->Setup(name, length, closed != 0);
    ++loaded;
  }

  // With a capacity of 2 or less the links are not read and the caller's table stays as it was.
  if (linkCount > 0 && capacity > 2 && links != nullptr) {
    if (!in.Holds(KIV::uint64(linkCount), kLinkNodeSize)) {
      SplineLog().Error("CZL_SampledSpline::LoadPackage: truncated link nodes");
      return -1;
    }
    CZL_SplineLink* table = new (std::nothrow) CZL_SplineLink[size_t(linkCount)];
    if (table == nullptr) return -1;
    int32_t stored = 0;
    for (int32_t i = 0; i < linkCount; ++i) {
      SZL_SampledSplineLinkNode node;
      node.m_iSplineAId = in.I32();
      node.m_iSplineBId = in.I32();
      node.m_iSampleAId = in.I32();
      node.m_iSampleBId = in.I32();
      const char* fault = nullptr;
      // Compared with the splines loaded, not those in the package, so a link to a spline beyond
      // the capacity is dropped. Spline ids are checked before sample ids because the sample
      // checks index the array with them.
      if (node.m_iSplineAId < 0 || node.m_iSplineAId >= loaded) {
        fault = "oSampledSplineLinkNode.m_iSplineAId out of bound!";
      } else if (node.m_iSplineBId < 0 || node.m_iSplineBId >= loaded) {
        fault = "oSampledSplineLinkNode.m_iSplineBId out of bound!";
      } else if (node.m_iSampleAId < 0 || node.m_iSampleAId >= splines[node.m_iSplineAId]->SampleCount) {
        fault = "oSampledSplineLinkNode.m_iSampleAId out of bound!";
      } else if (node.m_iSampleBId < 0 || node.m_iSampleBId >= splines[node.m_iSplineBId]->SampleCount) {
        fault = "oSampledSplineLinkNode.m_iSampleBId out of bound!";
      }
      if (fault != nullptr) {
        // A link that would index outside the splines is reported and left out.
        SplineLog().Warning("CZL_SampledSpline::LoadPackage: %s", fault);
        continue;
      }
      // Advances only for accepted links, so the table has no gaps and Count may be lower than the
      // package's link count.
      CZL_SplineLink& link = table[stored++];
      link.SplineA = splines[node.m_iSplineAId];
      link.SplineB = splines[node.m_iSplineBId];
      link.SampleA = node.m_iSampleAId;
      link.SampleB = node.m_iSampleBId;
    }
    // The old array is freed only once the new one is complete; the table then owns the new one.
    links->Release();
    links->Links = table;
    links->Count = stored;
  }
  return loaded;
}

// ---- vector helpers ----

namespace KIV {

GVector3 Normalized(const GVector3& v) {
  // The vector must not be zero, as its length is the divisor.
  const float length = v.Length();
  return GVector3{v.x / length, v.y / length, v.z / length};
}

float AngleTo(const GVector3& a, const GVector3& b) {
  const float k = a.Dot(b) / std::sqrt(a.LengthSquared() * b.LengthSquared());
  // Rounding can push the cosine slightly past 1 in size, where acos gives NaN. The cut-off also
  // means that angles under about 0.014 radians come back as 0. Neither vector may be zero.
  if (k < -0.9999f) return 3.14159265f;
  if (k > 0.9999f) return 0.0f;
  return std::acos(k);
}

GVector3 RemoveComponent(const GVector3& v, const GVector3& unitAxis) {
  // The axis must have length 1: (3, 4, 0) without its part along (0, 1, 0) is (3, 0, 0).
  const float along = v.Dot(unitAxis);
  return GVector3{v.x - unitAxis.x * along, v.y - unitAxis.y * along, v.z - unitAxis.z * along};
}

GVector3 RotateVector(const GMatrix& m, const GVector3& v) {
  // Multiplies rows by the vector, while TransformBy multiplies the vector by columns. For a pure
  // rotation matrix the two therefore turn in opposite directions and cannot be swapped.
  return GVector3{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                  m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                  m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

void RotateVectorInPlace(const GMatrix& m, GVector3& v) { v = RotateVector(m, v); }

void SetTranslation(GMatrix& m, const GVector3& v) {
  // Row 3 is the row TransformBy adds as its offset.
  m.m[3][0] = v.x;
  m.m[3][1] = v.y;
  m.m[3][2] = v.z;
}

void TransformBy(GVector3& v, const GMatrix& m) {
  // The copy keeps the input intact while v is overwritten one component at a time.
  const GVector3 p = v;
  for (int c = 0; c < 3; ++c) {
    (&v.x)[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  }
}

}  // namespace KIV

KIV::GVector3 DirectionToEuler(const KIV::GVector3& direction) {
  // The direction may have any length but zero. Straight up, (0, 1, 0), gives pitch -pi/2, so
  // looking up is negative.
  const KIV::GVector3 u = KIV::Normalized(direction);
  float pitch;
  if (-u.y < -0.9999f) {
    pitch = -1.5707964f;
  } else if (-u.y > 0.9999f) {
    pitch = 1.5707964f;
  } else {
    pitch = std::asin(-u.y);
  }
  return KIV::GVector3{pitch, Atan2Real(u.x, u.z), 0.0f};
}

// ---- reflection ----

KIV::Metadata::Class* CZL_SplineInfo::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<CZL_SplineInfo> s_actions;
  static KIV::Metadata::Class s_class(sizeof(CZL_SplineInfo), nullptr, 0, "SplineInfo", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[9];
  // Only the first build fills the static property table; later calls return the same class
  // object.
  if (build.First()) {
    using C = CZL_SplineInfo;
    MakeProperty<GVector3>(s_properties[0], "Point", PHYSICS_MEMBER(C, Point), false);
    MakeProperty<GVector3>(s_properties[1], "Side", PHYSICS_MEMBER(C, Side), false);
    MakeProperty<GVector3>(s_properties[2], "Tangent", PHYSICS_MEMBER(C, Tangent), false);
    MakeProperty<GReal>(s_properties[3], "EndDistance", PHYSICS_MEMBER(C, EndDistance), false);
    MakeProperty<GReal>(s_properties[4], "InvRadius", PHYSICS_MEMBER(C, InvRadius), false);
    MakeProperty<GReal>(s_properties[5], "LeftDistance", PHYSICS_MEMBER(C, LeftDistance), false);
    MakeProperty<GReal>(s_properties[6], "RightDistance", PHYSICS_MEMBER(C, RightDistance), false);
    MakeProperty<GReal>(s_properties[7], "LeftRespawnDistance", PHYSICS_MEMBER(C, LeftRespawnDistance), false);
    MakeProperty<GReal>(s_properties[8], "RightRespawnDistance", PHYSICS_MEMBER(C, RightRespawnDistance), false);
    // The count must match the array size and the indices filled above when a property is added.
    s_class.SetProperties(s_properties, 9);
  }
  return &s_class;
}

KIV::Metadata::Class* CZL_SampledSpline::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static_assert(sizeof(CZL_SampledSpline::SampleCount) == sizeof(KIV::uint32), "the sample count is 32 bits");
  static KIV::Metadata::ActionContainer<CZL_SampledSpline> s_actions;
  static KIV::Metadata::Class s_class(sizeof(CZL_SampledSpline), nullptr, 0, "SampledSpline", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  if (build.First()) {
    using C = CZL_SampledSpline;
    MakeProperty<GChar[kNameSize]>(s_properties[0], "Name", PHYSICS_MEMBER(C, Name), false);
    MakeProperty<CObjectId>(s_properties[1], "Id", PHYSICS_MEMBER(C, Id), false);
    // The array property finds its element count through the offset of SampleCount, which is why
    // the width of that field is asserted above.
    MakeDynArrayProperty<CZL_SplineInfo>(s_properties[2], "Sample", offsetof(C, Sample), offsetof(C, SampleCount),
                                         false);
    MakeProperty<GReal>(s_properties[3], "Length", PHYSICS_MEMBER(C, Length), false);
    MakeProperty<GBool>(s_properties[4], "Closed", PHYSICS_MEMBER(C, Closed), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}
