#pragma once
// PhysicsAnimators::DeformableSkeleton: a small mass-spring model that gives a rigid body a visible
// dent. It is read from a binary skeleton file (rest points with mass and largest offset, spring
// links); a contact becomes a sphere, cylinder or bell dent, applied at once or grown over a few steps.
// Between contacts the owner steps it: points creep back to rest, springs relax, points are clamped
// into the load-time box and the per-point displacements and the damage level are recomputed. Points
// that moved are tracked so a replay can record and restore the shape.
//
// Skeleton file (little-endian): magic 1000001 (int32), N (uint32), N x (x, y, z, mass, largest
// offset) floats, L (uint32), L x (point A, point B) int32. Bytes after the last link are ignored.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata
namespace NET {
class BitStream;
}

namespace PhysicsAnimators {

class DeformableSkeleton {
 public:
  enum CollisionType : KIV::int32 { eSphere = 0, eCylinder = 1, eBell = 2 };

  struct Settings {
    float ImpulseToRadiusFactor = 0.00005f;
    float FixedRadius = -1.0f;
    float MinRadius = 0.15f;
    float MaxRadius = 0.4f;
    float SphereOffset = 0.002f;
    float HighFreqFactor = 100.0f;
    float StrainMultiplier = 1.0f;
    float DamageFactor = 30.0f;
    float PointRepairFactor = 0.01f;
    bool m_constraintBoxUpperX = false;
    bool m_constraintBoxLowerX = false;
    bool m_constraintBoxUpperY = false;
    bool m_constraintBoxLowerY = false;
    bool m_constraintBoxUpperZ = false;
    bool m_constraintBoxLowerZ = false;
    float PersistentCollisionMinDuration = 0.05f;
    float PersistentCollisionMaxDuration = 0.5f;
    CollisionType eCollisionType = eCylinder;
    float BellMinImpulse = 1000.0f;
    float BellMaxImpulse = 4000.0f;
    float BellMinRadius = 0.05f;
    float BellMaxRadius = 1.0f;
    float BellMinDepth = 0.0f;
    float BellMaxDepth = 0.5f;

    // False (logged with the owner and the field) for a value that is not finite or a collision
    // type outside the three: such tuning would put NaN into the points.
    bool Check(const char* owner) const;

    static KIV::Metadata::Class* GetMetadata();
  };

  struct Link {
    KIV::int32 a = 0;
    KIV::int32 b = 0;
  };
  struct Spring {
    DeformableSkeleton* owner = nullptr;
    KIV::int32 a = 0;
    KIV::int32 b = 0;
    float restLength = 0.0f;
    // Moves the two points toward the rest length, the heavier one less; returns the signed stretch.
    float Relax(float strength);
  };
  struct Displacement {
    float x = 0.0f, y = 0.0f, z = 0.0f, highFrequency = 0.0f;
  };
  struct PointState {
    KIV::uint8 index = 0;
    KIV::GVector3 position;
  };
  // Spheres and cylinders: identity axes, the centre in row 3. Bells: side, up, push axes and centre.
  struct PersistentCollision {
    float frame[4][4] = {};
    float fullRadius = 0.0f;
    float currentRadius = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
  };
  struct Box {
    KIV::GVector3 minimum;
    KIV::GVector3 maximum;
  };

  static constexpr KIV::int32 kMagic = 1000001;
  // Point indices are 8 bits wide in the change set and the replay format.
  static constexpr int kMaxPoints = 256;
  // InterpolateStates works on 64 points: the most a replayed skeleton may have.
  static constexpr int kMaxReplayedPoints = 64;
  static constexpr float kStep = 0.008333334f;
  // Largest coordinate a skeleton point may have, in metres of the owner's frame.
  static constexpr float kMaxCoordinate = 100000.0f;
  // A point's mass is 0 (no share of the springs' pull) or at least this.
  static constexpr float kMinMass = 1e-6f;

  DeformableSkeleton();
  DeformableSkeleton(const KIV::TString<char>& path, float offsetA, float offsetB);
  DeformableSkeleton(const DeformableSkeleton& other);
  DeformableSkeleton& operator=(const DeformableSkeleton& other);
  ~DeformableSkeleton() = default;

  // False (and the skeleton unchanged, logged) when the file cannot be opened, its magic is wrong,
  // it ends early, holds more than maxPoints points (at most 256), a non-finite or negative value, a
  // coordinate beyond kMaxCoordinate, or a link naming no point.
  bool Load(const char* path, float offsetA, float offsetB, int maxPoints = kMaxPoints);
  bool Load(const KIV::TString<char>& path, float offsetA, float offsetB) {
    return Load(path.c_str(), offsetA, offsetB);
  }

  void Collide(const KIV::GVector3& localPosition, const KIV::GVector3& normal, float impulse, float strength,
               int iterations);
  void DeformSphere(const KIV::GVector3& centre, float radius, float strength, int iterations);
  void DeformCylinder(const KIV::GVector3& centre, float radius, float strength, int iterations);
  void DeformBell(const float frame[4][4], float scale, float strength, int iterations);

  void Update(float strength, float* outTotalStretch);
  void UpdateDisplacements();
  void ApplyConstraintBox();
  void Reset();
  void ResetPoint(int index);
  float GetDamageLevel() const { return DamageLevel; }

  bool WriteState(NET::BitStream& stream) const;
  void ReadState(const NET::BitStream& stream, bool defer);
  void ApplyReplayState();
  void InterpolateStates(const NET::BitStream& streamA, const NET::BitStream& streamB, float fraction);

  static KIV::Metadata::Class* GetMetadata();

  const Settings* m_settings = nullptr;
  KIV::CGrowableArray<KIV::GVector3> BasePoints;
  KIV::CGrowableArray<Link> Links;
  KIV::CGrowableArray<KIV::GVector3> Points;
  KIV::CGrowableArray<KIV::GVector3> PreviousPoints;
  KIV::CGrowableArray<float> Masses;
  KIV::CGrowableArray<float> MaxOffsets;
  KIV::CGrowableArray<Spring> Springs;
  KIV::CGrowableArray<Displacement> Displacements;
  KIV::CGrowableArray<KIV::uint8> ChangedPoints;
  KIV::CGrowableArray<PointState> ReplayPoints;
  float MoveThreshold = 0.000625f;
  KIV::uint8 Loaded = 0;
  KIV::uint8 Changed = 1;
  float DamageLevel = 0.0f;
  Box Bounds;
  KIV::CGrowableArray<PersistentCollision> PersistentCollisions;

 private:
  const Settings& Active() const;
  void MarkChanged(int index);
  void CollectChangedPoints();
  void RelaxAll(float strength, int iterations);
  // Keeps point i within its largest offset (times the strain multiplier) of its rest position.
  void LimitOffset(int index);
  void PushPair(const Spring& spring, const KIV::GVector3& away, float t, float penetration);
  void ReadEntries(const NET::BitStream& stream, KIV::GVector3* buffer, int count) const;
};

const KIV::Metadata::Enum* GetEnumMetadata(DeformableSkeleton::CollisionType);

}  // namespace PhysicsAnimators
