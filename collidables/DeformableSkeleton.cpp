/*
 * Bends a vehicle body modelled as mass points joined by springs. Load reads the rest points and
 * links and derives the working points, springs and bounds from them. Collide turns a contact into
 * a dent that is applied at once or queued, and Update repairs and relaxes the body and grows the
 * queued dents step by step. Points is the shared state: the deforming and replay methods move it
 * and then refresh Displacements and DamageLevel. They also record moved points in ChangedPoints,
 * which WriteState sends and which ReadState and InterpolateStates turn back into positions.
 */
#include "collidables/DeformableSkeleton.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "collidables/CollidableMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/FileSystem.h"
#include "kiv/meta/Enum.h"
#include "net/BitStream.h"
#include "vehicle/VehicleSetupFiles.h"

namespace PhysicsAnimators {

namespace {

KIV::LogContext g_skeletonLog("/GAME/Physics/Collidables/Skeleton");

using V3 = KIV::GVector3;

V3 Make(float x, float y, float z) {
  V3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}
V3 Add(const V3& a, const V3& b) { return Make(a.x + b.x, a.y + b.y, a.z + b.z); }
V3 Sub(const V3& a, const V3& b) { return Make(a.x - b.x, a.y - b.y, a.z - b.z); }
V3 Mul(const V3& a, float s) { return Make(a.x * s, a.y * s, a.z * s); }
float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
bool Finite(const V3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool InRange(const V3& v) {
  const float m = DeformableSkeleton::kMaxCoordinate;
  return std::fabs(v.x) <= m && std::fabs(v.y) <= m && std::fabs(v.z) <= m;  // false for NaN
}
V3 Row(const float frame[4][4], int row) { return Make(frame[row][0], frame[row][1], frame[row][2]); }

// Closest point of segment AB to X; t is 0 at A, 1 at B (a degenerate segment is its first point).
V3 ClosestOnSegment(const V3& a, const V3& b, const V3& x, float& t) {
  const V3 ab = Sub(b, a);
  const float s = Dot(Sub(x, a), ab);
  const float len2 = Dot(ab, ab);
  // Two ends in the same place give s 0 and leave here, so the division below is not reached with
  // len2 0. With A at x 0, B at x 2 and X at x 0.5, s is 1 and len2 is 4, which gives t 0.25.
  if (s <= 0.0f) {
    t = 0.0f;
    return a;
  }
  if (s >= len2) {
    t = 1.0f;
    return b;
  }
  t = s / len2;
  return Add(a, Mul(ab, t));
}

using collidables_math::ClosestBetweenSegments;

// The whole file, read through the engine's file calls.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) {
  KIV::GFile* file = KIV::fopen(path, KIV::kFileRead);
  if (file == nullptr) return false;
  unsigned char chunk[4096];
  for (;;) {
    const size_t got = KIV::fread(chunk, 1, sizeof(chunk), file);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  KIV::fclose(file);
  return true;
}

// Reads little-endian 32-bit values in sequence, whatever the byte order of the machine: the bytes
// 1, 2, 0, 0 give 513. It refers to the vector without copying it, so the vector has to outlive
// the reader.
class ByteReader {
 public:
  explicit ByteReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
  bool Read32(KIV::uint32& out) {
    if (m_bytes.size() - m_pos < 4) return false;
    out = KIV::uint32(m_bytes[m_pos]) | KIV::uint32(m_bytes[m_pos + 1]) << 8 | KIV::uint32(m_bytes[m_pos + 2]) << 16 |
          KIV::uint32(m_bytes[m_pos + 3]) << 24;
    m_pos += 4;
    return true;
  }
  bool ReadFloat(float& out) {
    KIV::uint32 bits = 0;
    if (!Read32(bits)) return false;
    std::memcpy(&out, &bits, 4);
    return true;
  }
  size_t Remaining() const { return m_bytes.size() - m_pos; }

 private:
  const std::vector<unsigned char>& m_bytes;
  size_t m_pos = 0;
};

}  // namespace

// ---- construction ----

DeformableSkeleton::DeformableSkeleton() { PersistentCollisions.Reserve(10); }

DeformableSkeleton::DeformableSkeleton(const KIV::TString<char>& path, float offsetA, float offsetB)
    : DeformableSkeleton() {
  Load(path, offsetA, offsetB);
}

DeformableSkeleton::DeformableSkeleton(const DeformableSkeleton& other) : DeformableSkeleton() { *this = other; }

// Copies the bent state as well as the rest shape: dents in progress, recorded changes and waiting
// replay states come along. A plain memberwise copy would leave the springs pointing at the source
// skeleton.
DeformableSkeleton& DeformableSkeleton::operator=(const DeformableSkeleton& other) {
  if (this == &other) return *this;
  m_settings = other.m_settings;
  BasePoints = other.BasePoints;
  Links = other.Links;
  Points = other.Points;
  PreviousPoints = other.PreviousPoints;
  Masses = other.Masses;
  MaxOffsets = other.MaxOffsets;
  Springs = other.Springs;
  // The springs work on the points of the skeleton that holds them, never on the source's.
  for (Spring& spring : Springs) spring.owner = this;
  Displacements = other.Displacements;
  ChangedPoints = other.ChangedPoints;
  ReplayPoints = other.ReplayPoints;
  MoveThreshold = other.MoveThreshold;
  Loaded = other.Loaded;
  Changed = other.Changed;
  DamageLevel = other.DamageLevel;
  Bounds = other.Bounds;
  PersistentCollisions = other.PersistentCollisions;
  return *this;
}

// Refuses settings whose numbers would spread through the points and logs the first bad one by
// name. Load does not call it, so the holder of the settings has to run it before they are used.
bool DeformableSkeleton::Settings::Check(const char* owner) const {
  const struct {
    const char* name;
    float value;
  } fields[] = {{"ImpulseToRadiusFactor", ImpulseToRadiusFactor},
                {"FixedRadius", FixedRadius},
                {"MinRadius", MinRadius},
                {"MaxRadius", MaxRadius},
                {"SphereOffset", SphereOffset},
                {"HighFreqFactor", HighFreqFactor},
                {"StrainMultiplier", StrainMultiplier},
                {"DamageFactor", DamageFactor},
                {"PointRepairFactor", PointRepairFactor},
                {"PersistentCollisionMinDuration", PersistentCollisionMinDuration},
                {"PersistentCollisionMaxDuration", PersistentCollisionMaxDuration},
                {"BellMinImpulse", BellMinImpulse},
                {"BellMaxImpulse", BellMaxImpulse},
                {"BellMinRadius", BellMinRadius},
                {"BellMaxRadius", BellMaxRadius},
                {"BellMinDepth", BellMinDepth},
                {"BellMaxDepth", BellMaxDepth}};
  const char* who = owner != nullptr ? owner : "";
  for (const auto& f : fields) {
    // Beyond 1e6 the products of the dents overflow as surely as a NaN spreads.
    if (!std::isfinite(f.value) || std::fabs(f.value) > 1e6f) {
      g_skeletonLog.Error("%s: skeleton setting \"%s\" is %g, not a usable number", who, f.name, f.value);
      return false;
    }
  }
  // Collide and Update switch over these three values without a default, so another number would
  // make dents vanish without a message.
  if (eCollisionType != eSphere && eCollisionType != eCylinder && eCollisionType != eBell) {
    g_skeletonLog.Error("%s: skeleton setting \"CollisionType\" is %d, not a collision type", who,
                        static_cast<int>(eCollisionType));
    return false;
  }
  return true;
}

// Gives the methods usable settings even when none were set, so they need no null test of their
// own.
const DeformableSkeleton::Settings& DeformableSkeleton::Active() const {
  static const Settings s_defaults;
  return m_settings != nullptr ? *m_settings : s_defaults;
}

// ---- loading ----

bool DeformableSkeleton::Load(const char* path, float offsetA, float offsetB, int maxPoints) {
  const char* name = path != nullptr ? path : "";
  std::vector<unsigned char> bytes;
  // While the vehicles are set up together, the bytes are the ones read for the first of them.
  if (path == nullptr || !VehicleSetupFiles::ReadBytes(path, bytes, ReadWholeFile)) {
    g_skeletonLog.Error("%s: the skeleton file cannot be opened", name);
    return false;
  }
  // The file holds a magic number, the point count, five floats for a point (x, y, z, mass,
  // largest offset), the link count and two point indices for a link. Values go into local vectors
  // and are checked before a member is touched, so a refused file leaves the skeleton as it was.
  ByteReader reader(bytes);
  KIV::uint32 magic = 0, count = 0;
  if (!reader.Read32(magic) || static_cast<KIV::int32>(magic) != kMagic) {
    g_skeletonLog.Error("%s: not a skeleton file (magic)", name);
    return false;
  }
  if (!reader.Read32(count)) {
    g_skeletonLog.Error("%s: the skeleton file ends before its point count", name);
    return false;
  }
  const KIV::uint32 limit = static_cast<KIV::uint32>(std::clamp(maxPoints, 0, kMaxPoints));
  if (count > limit) {
    g_skeletonLog.Error("%s: %u points, more than the %u a skeleton may have", name, count, limit);
    return false;
  }
  // A point takes 20 bytes. Dividing the remaining bytes avoids count * 20, which could wrap in 32
  // bits and let a false count reach the allocations. With 99 bytes left, 4 points fit and 5 are
  // refused.
  if (reader.Remaining() / 20 < count) {
    g_skeletonLog.Error("%s: the skeleton file ends inside its points", name);
    return false;
  }
  std::vector<V3> base(count);
  std::vector<float> masses(count), offsets(count);
  for (KIV::uint32 i = 0; i < count; ++i) {
    float x = 0, y = 0, z = 0;
    reader.ReadFloat(x);
    reader.ReadFloat(y);
    reader.ReadFloat(z);
    reader.ReadFloat(masses[i]);
    reader.ReadFloat(offsets[i]);
    base[i] = Make(x, y - offsetA, z - offsetB);
    // Coordinates this far out would overflow the squared distances of the springs.
    if (!InRange(base[i]) || !std::isfinite(masses[i]) || !std::isfinite(offsets[i]) || masses[i] < 0.0f ||
        offsets[i] < 0.0f) {
      g_skeletonLog.Error("%s: point %u has a non-finite, negative or out-of-range value", name, i);
      return false;
    }
    // The springs share their pull by the masses: a mass this small overflows the share.
    if (masses[i] > 0.0f && masses[i] < kMinMass) {
      g_skeletonLog.Error("%s: point %u has the mass %g, more than 0 but below %g", name, i,
                          static_cast<double>(masses[i]), static_cast<double>(kMinMass));
      return false;
    }
  }
  KIV::uint32 linkCount = 0;
  if (!reader.Read32(linkCount) || reader.Remaining() / 8 < linkCount) {
    g_skeletonLog.Error("%s: the skeleton file ends inside its links", name);
    return false;
  }
  std::vector<Link> links(linkCount);
  for (KIV::uint32 i = 0; i < linkCount; ++i) {
    KIV::uint32 a = 0, b = 0;
    reader.Read32(a);
    reader.Read32(b);
    // The comparison is unsigned, so an index that would be negative as an int32 is refused too.
    // The springs later use these indices without a check.
    if (a >= count || b >= count) {
      g_skeletonLog.Error("%s: link %u names point %u of %u", name, i, a >= count ? a : b, count);
      return false;
    }
    links[i].a = static_cast<KIV::int32>(a);
    links[i].b = static_cast<KIV::int32>(b);
  }

  const int n = static_cast<int>(count);
  BasePoints.Clear();
  Masses.Clear();
  MaxOffsets.Clear();
  Links.Clear();
  BasePoints.Reserve(n);
  Masses.Reserve(n);
  MaxOffsets.Reserve(n);
  Links.Reserve(static_cast<int>(linkCount));
  for (int i = 0; i < n; ++i) {
    BasePoints.PushBack(base[static_cast<size_t>(i)]);
    Masses.PushBack(masses[static_cast<size_t>(i)]);
    MaxOffsets.PushBack(offsets[static_cast<size_t>(i)]);
  }
  for (const Link& link : links) Links.PushBack(link);
  Loaded = 1;

  Points = BasePoints;
  PreviousPoints = BasePoints;
  Displacements.Clear();
  Displacements.Resize(n);
  Springs.Clear();
  Springs.Reserve(Links.Count());
  for (const Link& link : Links) {
    Spring spring;
    spring.owner = this;
    spring.a = link.a;
    spring.b = link.b;
    // The rest length is the distance in the undamaged shape, which the springs then try to
    // restore. Two points in the same place give 0, which is accepted.
    spring.restLength = std::sqrt(Dot(Sub(Points[link.b], Points[link.a]), Sub(Points[link.b], Points[link.a])));
    Springs.PushBack(spring);
  }
  ChangedPoints.Clear();
  ReplayPoints.Clear();
  ChangedPoints.Reserve(n);
  ReplayPoints.Reserve(n);
  PersistentCollisions.Clear();
  Bounds = Box();
  if (n > 0) {
    // The box encloses the rest shape and stays as it is while the body bends; ApplyConstraintBox
    // uses it as the wall for bent points.
    Bounds.minimum = Bounds.maximum = Points[0];
    for (const V3& p : Points) {
      Bounds.minimum = Make(std::min(Bounds.minimum.x, p.x), std::min(Bounds.minimum.y, p.y),
                            std::min(Bounds.minimum.z, p.z));
      Bounds.maximum = Make(std::max(Bounds.maximum.x, p.x), std::max(Bounds.maximum.y, p.y),
                            std::max(Bounds.maximum.z, p.z));
    }
  }
  DamageLevel = 0.0f;
  return true;
}

// ---- contacts ----

void DeformableSkeleton::Collide(const KIV::GVector3& localPosition, const KIV::GVector3& normal, float impulse,
                                 float strength, int iterations) {
  if (!Finite(localPosition) || !Finite(normal) || !std::isfinite(impulse)) return;
  const Settings& s = Active();
  // A negative minimum duration selects dents that take full effect within this call. Otherwise
  // the dent is queued for Update, and strength and iterations go unused.
  const bool immediate = s.PersistentCollisionMinDuration < 0.0f;
  switch (s.eCollisionType) {
    case eSphere:
    case eCylinder: {
      float radius = 0.0f;
      if (s.eCollisionType == eCylinder && s.FixedRadius >= 0.0f) {
        radius = s.FixedRadius;
      } else {
        radius = s.ImpulseToRadiusFactor * impulse;
        if (radius < s.MinRadius) return;
        radius = std::min(radius, s.MaxRadius);
      }
      V3 centre;
      if (s.eCollisionType == eSphere) {
        // SphereOffset is a fraction of the distance from the origin for a sphere but a length for
        // a cylinder. A contact 2 away from the origin with an offset of 0.1 gets its centre at
        // 2.2 or 2.1.
        centre = Mul(localPosition, 1.0f + s.SphereOffset);
      } else {
        const float len = std::sqrt(Dot(localPosition, localPosition));
        centre = len > 0.0f ? Add(localPosition, Mul(localPosition, s.SphereOffset / len)) : localPosition;
      }
      if (immediate) {
        if (s.eCollisionType == eSphere)
          DeformSphere(centre, radius, strength, iterations);
        else
          DeformCylinder(centre, radius, strength, iterations);
        return;
      }
      PersistentCollision dent;
      for (int i = 0; i < 3; ++i) dent.frame[i][i] = 1.0f;
      dent.frame[3][0] = centre.x;
      dent.frame[3][1] = centre.y;
      dent.frame[3][2] = centre.z;
      dent.frame[3][3] = 1.0f;
      dent.fullRadius = radius;
      const float range = s.MaxRadius - s.MinRadius;
      // A larger dent takes longer to grow. For radii from 0.2 to 0.6 and durations from 0.1 to
      // 0.5, a radius of 0.3 gives f 0.25 and a duration of 0.2. The clamp matters for a
      // FixedRadius outside the radius range.
      const float f = range > 0.0f ? Clamp01((radius - s.MinRadius) / range) : 0.0f;
      dent.duration = s.PersistentCollisionMinDuration + (s.PersistentCollisionMaxDuration - s.PersistentCollisionMinDuration) * f;
      PersistentCollisions.PushBack(dent);
      return;
    }
    case eBell: {
      if (impulse <= s.BellMinImpulse) return;
      // The bell is pressed in horizontally, so the height part of the normal is dropped. A
      // vertical normal leaves a zero push axis, for which DeformBell moves nothing.
      const V3 h = Make(normal.x, 0.0f, normal.z);
      float m = 99000000.0f;
      // For a horizontal unit normal, m is the smallest distance of a point from the contact along
      // h, negative for points that the push meets before the contact. Shifting the contact by m
      // puts the base of the bell level with the first point met.
      for (const V3& p : Points) m = std::min(m, Dot(Sub(p, localPosition), h));
      const V3 c = Add(localPosition, Mul(h, m));
      const float range = s.BellMaxImpulse - s.BellMinImpulse;
      const float t = range > 0.0f ? Clamp01((impulse - s.BellMinImpulse) / range) : 1.0f;
      const float radius = Lerp(s.BellMinRadius, s.BellMaxRadius, t);
      const float depth = Lerp(s.BellMinDepth, s.BellMaxDepth, t);
      PersistentCollision dent;
      // Row 0 is the sideways axis, at right angles to h and scaled by the radius. Row 2 is the
      // push, scaled by the depth, and row 3 is the base point. DeformBell works from these three
      // rows.
      const float rows[4][4] = {{normal.z * radius, 0.0f, -normal.x * radius, 0.0f},
                                {0.0f, radius, 0.0f, 0.0f},
                                {h.x * depth, 0.0f, h.z * depth, 0.0f},
                                {c.x, c.y, c.z, 1.0f}};
      std::memcpy(dent.frame, rows, sizeof(rows));
      if (immediate) {
        DeformBell(dent.frame, 1.0f, strength, iterations);
        return;
      }
      dent.duration = Lerp(s.PersistentCollisionMinDuration, s.PersistentCollisionMaxDuration, t);
      PersistentCollisions.PushBack(dent);
      return;
    }
  }
}

void DeformableSkeleton::LimitOffset(int index) {
  const float limit = MaxOffsets[index] * Active().StrainMultiplier;
  const V3 e = Sub(Points[index], BasePoints[index]);
  const float len = std::sqrt(Dot(e, e));
  if (len > limit && len > 0.0f) Points[index] = Add(BasePoints[index], Mul(e, std::max(limit, 0.0f) / len));
}

// penetration is negative, so the subtraction moves the points along away, out of the dent's
// shape. The end nearer to the closest point takes more: with penetration -0.2 and t 0.25, a moves
// by 0.15 and b by 0.05 before the limits apply.
void DeformableSkeleton::PushPair(const Spring& spring, const KIV::GVector3& away, float t, float penetration) {
  Points[spring.a] = Sub(Points[spring.a], Mul(away, (1.0f - t) * penetration));
  LimitOffset(spring.a);
  Points[spring.b] = Sub(Points[spring.b], Mul(away, t * penetration));
  LimitOffset(spring.b);
}

// Tests the links, not single points, so a sphere that fits between two points still bends the
// body. A link sees the points as earlier ones moved them, so the order of Springs affects the
// result.
void DeformableSkeleton::DeformSphere(const KIV::GVector3& centre, float radius, float strength, int iterations) {
  // The snapshot has to come before the first push, because CollectChangedPoints compares with it
  // to find what this dent moved.
  PreviousPoints = Points;
  for (const Spring& spring : Springs) {
    float t = 0.0f;
    const V3 q = ClosestOnSegment(Points[spring.a], Points[spring.b], centre, t);
    const V3 d = Sub(q, centre);
    const float dist = std::sqrt(Dot(d, d));
    const float pen = dist - radius;
    // A centre lying exactly on the link gives no direction to push in, so that link is passed
    // over.
    if (pen < 0.0f && dist > 0.0f) PushPair(spring, Mul(d, 1.0f / dist), t, pen);
  }
  RelaxAll(strength, iterations);
  CollectChangedPoints();
  UpdateDisplacements();
}

void DeformableSkeleton::DeformCylinder(const KIV::GVector3& centre, float radius, float strength, int iterations) {
  PreviousPoints = Points;
  for (const Spring& spring : Springs) {
    const V3 a = Points[spring.a], b = Points[spring.b];
    // The cylinder stands upright through the centre's x and z. Its height comes from the link, 5
    // below a to 5 above b, so the centre's y plays no part. For ends at y 0 and 1 the axis runs
    // from -5 to 6.
    const V3 p2 = Make(centre.x, a.y - 5.0f, centre.z);
    const V3 d2 = Make(0.0f, (b.y + 5.0f) - (a.y - 5.0f), 0.0f);
    float t = 0.0f;
    V3 q1, q2;
    ClosestBetweenSegments(a, Sub(b, a), p2, d2, t, q1, q2);
    const V3 d = Sub(q1, q2);
    const float dist = std::sqrt(Dot(d, d));
    const float pen = dist - radius;
    if (pen < 0.0f && dist > 0.0f) PushPair(spring, Mul(d, 1.0f / dist), t, pen);
  }
  RelaxAll(strength, iterations);
  UpdateDisplacements();
  CollectChangedPoints();
}

// Pushes points along row 2 of the frame until they reach a bell-shaped front. Points already
// beyond the front stay where they are, so repeated calls with a growing scale deepen the dent
// without adding up the pushes.
void DeformableSkeleton::DeformBell(const float frame[4][4], float scale, float strength, int iterations) {
  PreviousPoints = Points;
  const V3 side = Mul(Row(frame, 0), scale);
  const V3 push = Mul(Row(frame, 2), scale);
  const V3 c = Row(frame, 3);
  const float side2 = Dot(side, side), push2 = Dot(push, push);
  if (side2 > 0.0f && push2 > 0.0f) {
    for (V3& p : Points) {
      const V3 r = Sub(p, c);
      // w is the sideways distance in radii and o the depth in units of push. At w 0.5 the profile
      // is 0.75 * 0.75 = 0.5625, so a point with o 0.2 moves by 0.3625 of push. Both axes from
      // Collide are horizontal, so a point's height does not matter.
      const float w = Dot(side, r) / side2;
      const float o = Dot(push, r) / push2;
      if (w * w <= 1.0f) {
        const float profile = (1.0f - w * w) * (1.0f - w * w);
        if (profile > o) p = Add(p, Mul(push, profile - o));
      }
    }
  }
  if (iterations != 0) RelaxAll(strength, iterations);
  UpdateDisplacements();
  CollectChangedPoints();
}

// ---- springs and steps ----

float DeformableSkeleton::Spring::Relax(float strength) {
  if (owner == nullptr) return 0.0f;
  V3& pa = owner->Points[a];
  V3& pb = owner->Points[b];
  const float ma = owner->Masses[a], mb = owner->Masses[b];
  const V3 ab = Sub(pb, pa);
  const float len = std::sqrt(Dot(ab, ab));
  const float stretch = len - restLength;
  // A spring of zero length has no direction, one of zero mass no share: left as it is.
  if (len <= 0.0f || ma + mb <= 0.0f) return 0.0f;
  // The lighter end moves more, because an end is weighted with the other end's mass. With masses
  // 1 and 3, strength 1 and stretch 0.4, g is 0.1: a moves 0.3 and b 0.1 towards each other, which
  // restores the rest length.
  const float g = strength / (ma + mb) * stretch;
  const V3 u = Mul(ab, 1.0f / len);
  pa = Add(pa, Mul(u, g * mb));
  pb = Sub(pb, Mul(u, g * ma));
  // This is the stretch before the correction; Update adds up its absolute values.
  return stretch;
}

// Points are corrected in place, so later springs work on the results of earlier ones, and further
// passes carry a dent deeper into the body.
void DeformableSkeleton::RelaxAll(float strength, int iterations) {
  for (int i = 0; i < iterations; ++i)
    for (Spring& spring : Springs) spring.Relax(strength);
}

// Runs one fixed step: repair, springs, constraint box, then the queued dents. The dents call the
// deforming methods with 0 iterations, as the springs have had their pass by then.
void DeformableSkeleton::Update(float strength, float* outTotalStretch) {
  const Settings& s = Active();
  // k is the part of the offset removed in this step: a factor of 0.1 and a mass of 2 give 0.05.
  // The cap of 0.95 keeps a light point from overshooting its rest position.
  if (s.PointRepairFactor > 1e-10f) {
    for (int i = 0; i < Points.Count(); ++i) {
      // A point without mass takes the largest step: a mass of -0 divided to minus infinity, and the
      // point's position to no number.
      const float k = Masses[i] > 0.0f ? std::min(s.PointRepairFactor / Masses[i], 0.95f) : 0.95f;
      Points[i] = Sub(Points[i], Mul(Sub(Points[i], BasePoints[i]), k));
    }
  }
  float total = 0.0f;
  for (Spring& spring : Springs) total += std::fabs(spring.Relax(strength));
  ApplyConstraintBox();
  if (outTotalStretch != nullptr) *outTotalStretch = total;
  UpdateDisplacements();
  for (int i = 0; i < PersistentCollisions.Count();) {
    PersistentCollision& dent = PersistentCollisions[i];
    dent.elapsed += kStep;
    // Testing this before the division also removes a dent of duration 0, which is then neither
    // divided by nor applied.
    if (dent.elapsed >= dent.duration) {
      PersistentCollisions.EraseAt(i);
      continue;
    }
    const float t = dent.elapsed / dent.duration;
    // This equals 1 - (1 - t)^3, so the dent grows fast at first and slows towards its full
    // radius. At t 0.5 it has reached 0.875 of it.
    dent.currentRadius = (((t - 3.0f) * t + 3.0f) * t) * dent.fullRadius;
    const V3 centre = Row(dent.frame, 3);
    switch (Active().eCollisionType) {
      case eSphere: DeformSphere(centre, dent.currentRadius, 0.0f, 0); break;
      case eCylinder: DeformCylinder(centre, dent.currentRadius, 0.0f, 0); break;
      case eBell: {
        float frame[4][4];
        std::memcpy(frame, dent.frame, sizeof(frame));
        // A bell grows through the scale t, in width and depth together, and does not use
        // currentRadius.
        DeformBell(frame, t, 0.0f, 0);
        break;
      }
    }
    ++i;
  }
}

// Has to run after a change to Points, or the offsets and the damage stay those of the old shape.
// The damage sums squared offsets, so one deep dent outweighs several shallow ones: with a factor
// of 2, one offset of 0.3 adds 0.18 and three of 0.1 add 0.06.
void DeformableSkeleton::UpdateDisplacements() {
  const Settings& s = Active();
  float damage = 0.0f;
  for (int i = 0; i < Points.Count() && i < Displacements.Count(); ++i) {
    const V3 e = Sub(Points[i], BasePoints[i]);
    const float e2 = Dot(e, e);
    Displacement& d = Displacements[i];
    d.x = e.x;
    d.y = e.y;
    d.z = e.z;
    d.highFrequency = std::min(s.HighFreqFactor * e2, 1.0f);
    damage += s.DamageFactor * e2;
  }
  Changed = 1;
  DamageLevel = std::min(damage, 1.0f);
}

// Holds bent points inside the box of the rest shape on the sides whose flag is set: with an upper
// y bound of 1.2, a point at 1.5 goes back to 1.2. A side without its flag gets a bound of 1e11,
// far outside the body.
void DeformableSkeleton::ApplyConstraintBox() {
  const Settings& s = Active();
  const float lo[3] = {s.m_constraintBoxLowerX ? Bounds.minimum.x : -1e11f, s.m_constraintBoxLowerY ? Bounds.minimum.y : -1e11f,
                       s.m_constraintBoxLowerZ ? Bounds.minimum.z : -1e11f};
  const float hi[3] = {s.m_constraintBoxUpperX ? Bounds.maximum.x : 1e11f, s.m_constraintBoxUpperY ? Bounds.maximum.y : 1e11f,
                       s.m_constraintBoxUpperZ ? Bounds.maximum.z : 1e11f};
  for (V3& p : Points) {
    float* c[3] = {&p.x, &p.y, &p.z};
    for (int axis = 0; axis < 3; ++axis) {
      if (*c[axis] > hi[axis])
        *c[axis] = hi[axis];
      else if (*c[axis] < lo[axis])
        *c[axis] = lo[axis];
    }
  }
}

// Recorded changes and waiting replay states are dropped with the bend, so a WriteState right
// after this writes a count of 0.
void DeformableSkeleton::Reset() {
  Points = BasePoints;
  ChangedPoints.Clear();
  ReplayPoints.Clear();
  UpdateDisplacements();
}

void DeformableSkeleton::ResetPoint(int index) {
  if (index < 0 || index >= Points.Count()) return;
  Points[index] = BasePoints[index];
  UpdateDisplacements();
}

// Keeps ChangedPoints sorted and free of duplicates, which the binary search relies on. The index
// is stored in 8 bits, so it has to be below 256.
void DeformableSkeleton::MarkChanged(int index) {
  const KIV::uint8 value = static_cast<KIV::uint8>(index);
  const KIV::uint8* begin = ChangedPoints.begin();
  const KIV::uint8* at = std::lower_bound(begin, static_cast<const KIV::uint8*>(ChangedPoints.end()), value);
  const int position = static_cast<int>(at - begin);
  if (position < ChangedPoints.Count() && ChangedPoints[position] == value) return;
  ChangedPoints.Insert(position, value);
}

// MoveThreshold is compared with a squared distance: a value of 0.01 stands for a move of 0.1.
// Marks add up from dent to dent until Load, Reset or InterpolateStates clears them.
void DeformableSkeleton::CollectChangedPoints() {
  for (int i = 0; i < Points.Count() && i < PreviousPoints.Count(); ++i) {
    const V3 d = Sub(Points[i], PreviousPoints[i]);
    if (Dot(d, d) >= MoveThreshold) MarkChanged(i);
  }
}

// ---- replay ----

bool DeformableSkeleton::WriteState(NET::BitStream& stream) const {
  // The count is 8 bits: a full change set of 256 points writes its first 255 so the record stays
  // readable.
  const int count = std::min(ChangedPoints.Count(), 255);
  // After the count come the index and position of a point in turn. The positions are absolute,
  // not steps from an earlier record, so a record can be read without the ones before it.
  bool ok = stream.WriteUInt8(static_cast<KIV::uint8>(count));
  for (int i = 0; i < count; ++i) {
    const int index = ChangedPoints[i];
    const V3& p = Points[index];
    const float xyz[3] = {p.x, p.y, p.z};
    ok = stream.WriteUInt8(static_cast<KIV::uint8>(index)) && ok;
    ok = stream.WriteBlock12(xyz) && ok;
  }
  return ok && !stream.HasFailed();
}

// Merges the record into ReplayPoints, which stays sorted by index. With defer the states wait
// there, so several records can be gathered for one ApplyReplayState; for a point named twice the
// later position counts.
void DeformableSkeleton::ReadState(const NET::BitStream& stream, bool defer) {
  const int count = stream.ReadUInt8();
  for (int i = 0; i < count; ++i) {
    const int index = stream.ReadUInt8();
    float xyz[3] = {0, 0, 0};
    stream.ReadBlock12(xyz);
    // A failed stream ends the loop, while the states read before the failure are kept.
    if (stream.HasFailed()) break;
    const V3 position = Make(xyz[0], xyz[1], xyz[2]);
    // A state naming no point of this skeleton, or no usable position, is not applied.
    if (index >= Points.Count() || !InRange(position)) continue;
    int at = 0;
    while (at < ReplayPoints.Count() && ReplayPoints[at].index < index) ++at;
    if (at < ReplayPoints.Count() && ReplayPoints[at].index == index) {
      ReplayPoints[at].position = position;
    } else {
      PointState state;
      state.index = static_cast<KIV::uint8>(index);
      state.position = position;
      ReplayPoints.Insert(at, state);
    }
  }
  if (!defer) ApplyReplayState();
}

// Starts from the rest shape, so a point without a state returns to rest and loses its bend. The
// list is emptied at the end, so a second call without new states shows the undamaged body.
void DeformableSkeleton::ApplyReplayState() {
  Points = BasePoints;
  for (const PointState& state : ReplayPoints) {
    if (state.index >= Points.Count()) continue;
    Points[state.index] = state.position;
    MarkChanged(state.index);
  }
  ReplayPoints.Clear();
  UpdateDisplacements();
}

// Overwrites just the buffer entries that the record names, so the caller has to fill the buffer
// first. An unusable entry is still read to its end, which keeps the following ones in step.
void DeformableSkeleton::ReadEntries(const NET::BitStream& stream, KIV::GVector3* buffer, int count) const {
  const int entries = stream.ReadUInt8();
  for (int i = 0; i < entries; ++i) {
    const int index = stream.ReadUInt8();
    float xyz[3] = {0, 0, 0};
    stream.ReadBlock12(xyz);
    if (stream.HasFailed()) return;
    const V3 position = Make(xyz[0], xyz[1], xyz[2]);
    if (index < count && InRange(position)) buffer[index] = position;
  }
}

void DeformableSkeleton::InterpolateStates(const NET::BitStream& streamA, const NET::BitStream& streamB,
                                           float fraction) {
  // Buffers cover every point a skeleton may have, so no index reaches past them.
  V3 a[kMaxPoints], b[kMaxPoints];
  const int count = std::min(Points.Count(), kMaxPoints);
  // With both buffers at rest first, a point named in one record alone blends between that
  // position and its rest position.
  for (int i = 0; i < count; ++i) a[i] = b[i] = BasePoints[i];
  ReadEntries(streamA, a, count);
  ReadEntries(streamB, b, count);
  if (!std::isfinite(fraction)) fraction = 0.0f;
  ChangedPoints.Clear();
  for (int i = 0; i < count; ++i) {
    // At fraction 0.25, a coordinate of 0 in the first state and 0.4 in the second gives 0.1. The
    // change set is rebuilt from the distance to the rest shape, so it fits the blended pose and
    // not the pose before it.
    Points[i] = Add(a[i], Mul(Sub(b[i], a[i]), fraction));
    const V3 d = Sub(Points[i], BasePoints[i]);
    if (Dot(d, d) >= MoveThreshold) MarkChanged(i);
  }
  UpdateDisplacements();
}

// ---- reflection ----

const KIV::Metadata::Enum* GetEnumMetadata(DeformableSkeleton::CollisionType) {
  // The count passed below has to match these items. A new collision type also needs a case in
  // Collide and Update and a place in Settings::Check.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eSphere", DeformableSkeleton::eSphere},
      {"eCylinder", DeformableSkeleton::eCylinder},
      {"eBell", DeformableSkeleton::eBell},
  };
  static const KIV::Metadata::Enum s_enum("PhysicsAnimators::DeformableSkeleton::CollisionType", kItems, 3);
  return &s_enum;
}

#define SKELETON_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

// The 24 matches the number of Add calls, so a further setting changes both. The names agree with
// those Check puts in its messages.
KIV::Metadata::Class* DeformableSkeleton::Settings::GetMetadata() {
  using C = DeformableSkeleton::Settings;
  return DescribeClass<C, 24>({"PhysicsAnimators::DeformableSkeleton::Settings", nullptr, 0, nullptr},
                              [](ClassProperties& p) {
                                p.Add<GReal>("ImpulseToRadiusFactor", SKELETON_MEMBER(C, ImpulseToRadiusFactor));
                                p.Add<GReal>("FixedRadius", SKELETON_MEMBER(C, FixedRadius));
                                p.Add<GReal>("MinRadius", SKELETON_MEMBER(C, MinRadius));
                                p.Add<GReal>("MaxRadius", SKELETON_MEMBER(C, MaxRadius));
                                p.Add<GReal>("SphereOffset", SKELETON_MEMBER(C, SphereOffset));
                                p.Add<GReal>("HighFreqFactor", SKELETON_MEMBER(C, HighFreqFactor));
                                p.Add<GReal>("StrainMultiplier", SKELETON_MEMBER(C, StrainMultiplier));
                                p.Add<GReal>("DamageFactor", SKELETON_MEMBER(C, DamageFactor));
                                p.Add<GReal>("PointRepairFactor", SKELETON_MEMBER(C, PointRepairFactor));
                                p.Add<GBool>("m_constraintBoxUpperX", SKELETON_MEMBER(C, m_constraintBoxUpperX));
                                p.Add<GBool>("m_constraintBoxLowerX", SKELETON_MEMBER(C, m_constraintBoxLowerX));
                                p.Add<GBool>("m_constraintBoxUpperY", SKELETON_MEMBER(C, m_constraintBoxUpperY));
                                p.Add<GBool>("m_constraintBoxLowerY", SKELETON_MEMBER(C, m_constraintBoxLowerY));
                                p.Add<GBool>("m_constraintBoxUpperZ", SKELETON_MEMBER(C, m_constraintBoxUpperZ));
                                p.Add<GBool>("m_constraintBoxLowerZ", SKELETON_MEMBER(C, m_constraintBoxLowerZ));
                                p.Add<GReal>("PersistentCollisionMinDuration",
                                             SKELETON_MEMBER(C, PersistentCollisionMinDuration));
                                p.Add<GReal>("PersistentCollisionMaxDuration",
                                             SKELETON_MEMBER(C, PersistentCollisionMaxDuration));
                                p.Add<CollisionType>("CollisionType", SKELETON_MEMBER(C, eCollisionType));
                                p.Add<GReal>("BellMinImpulse", SKELETON_MEMBER(C, BellMinImpulse));
                                p.Add<GReal>("BellMaxImpulse", SKELETON_MEMBER(C, BellMaxImpulse));
                                p.Add<GReal>("BellMinRadius", SKELETON_MEMBER(C, BellMinRadius));
                                p.Add<GReal>("BellMaxRadius", SKELETON_MEMBER(C, BellMaxRadius));
                                p.Add<GReal>("BellMinDepth", SKELETON_MEMBER(C, BellMinDepth));
                                p.Add<GReal>("BellMaxDepth", SKELETON_MEMBER(C, BellMaxDepth));
                              });
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The language guarantees offsetof for standard-layout classes; the warning for other classes is
// switched off around this method.
KIV::Metadata::Class* DeformableSkeleton::GetMetadata() {
  using C = DeformableSkeleton;
  return DescribeClass<C, 2>({"PhysicsAnimators::DeformableSkeleton", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.AddArray<GVector3>("Points", SKELETON_MEMBER(C, Points));
    p.Add<GReal>("DamageLevel", SKELETON_MEMBER(C, DamageLevel));
  });
}
#pragma GCC diagnostic pop

}  // namespace PhysicsAnimators

// Initialising these globals builds both descriptions at program start, ahead of a first use
// elsewhere.
KIV::Metadata::Class* g_pDeformableSkeletonMetadata = PhysicsAnimators::DeformableSkeleton::GetMetadata();
KIV::Metadata::Class* g_pDeformableSkeletonSettingsMetadata =
    PhysicsAnimators::DeformableSkeleton::Settings::GetMetadata();
