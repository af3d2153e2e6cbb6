#include "gclib/behaviours/DriverIKBehaviour.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

using KIV::GVector3;

const KIV::LogContext& IkLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/DriverIK");
  return log;
}

GVector3 Sub(const GVector3& a, const GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GVector3 AddScaled(const GVector3& a, const GVector3& b, float s) { return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s}; }
GVector3 Cross(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const GVector3& a, const GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const GVector3& a) { return std::sqrt(Dot(a, a)); }
// False for a vector too short to give a direction.
bool Normalised(const GVector3& a, GVector3& out) {
  const float l = Length(a);
  if (!(l > 1e-6f)) return false;
  out = {a.x / l, a.y / l, a.z / l};
  return true;
}
float SafeRoot(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

void SetIkTranslation(KIV::GMatrix& m, const GVector3& t) {
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  m.m[3][3] = 1.0f;
}

KIV::GMatrix LocalOf(const KIV::CObject3d* object) {
  KIV::GMatrix m;
  std::memcpy(m.m, object->GetLocalMatrix(), sizeof m.m);
  return m;
}

GVector3 WorldPosition(const BufferLock& held, const KIV::CObject3d* object) {
  float row[4];
  ComputeWorldRows(held, row, object, 3, 1);
  return {row[0], row[1], row[2]};
}

}  // namespace

const char* const DriverIKBehaviour::kBoneNames[kBoneCount] = {
    "BONE_STEERING", "BONE_NECK",      "BONE_DRIVER",   "BONE_R_ARM",    "BONE_R_FOREARM", "BONE_R_WRIST",
    "BONE_L_ARM",    "BONE_L_FOREARM", "BONE_L_WRIST",  "LeftHandlePos", "RightHandlePos"};

DriverIKBehaviour::DriverIKBehaviour() {
  for (KIV::GMatrix& m : m_Rest) m = KIV::GMatrix::IDENTITY;
  m_Chains[1].bones[1] = kLeftArm;
  m_Chains[1].bones[2] = kLeftForearm;
  m_Chains[1].bones[3] = kLeftWrist;
  m_Chains[1].target = kLeftHandle;
}

bool DriverIKBehaviour::SolveTwoBones(const GVector3& s, const GVector3& e, const GVector3& w, GVector3& t,
                                      GVector3& elbow) {
  GVector3 d, dir;
  if (!Normalised(Sub(w, s), d) || !Normalised(Sub(t, s), dir)) return false;
  const float f = Length(Sub(t, s));
  const float u = Length(Sub(e, s));
  const float l = Length(Sub(w, e));
  // A bone of no length has no angle to give.
  if (!(u > 1e-6f) || !(l > 1e-6f)) return false;
  if (f < u + l) {
    // The elbow bends the way it bends now: its offset from the shoulder-wrist line.
    const GVector3 bend = Sub(e, AddScaled(s, d, Dot(Sub(e, s), d)));
    GVector3 n;
    if (!Normalised(Cross(dir, Cross(bend, dir)), n)) {
      // A straight arm gives no bend direction: any side across the reach does.
      if (!Normalised(Cross(dir, GVector3{0.0f, 1.0f, 0.0f}), n) && !Normalised(Cross(dir, GVector3{1.0f, 0.0f, 0.0f}), n)) {
        return false;
      }
    }
    const float half = (f + u + l) * 0.5f;
    const float h = 2.0f * SafeRoot(half * (half - f) * (half - u) * (half - l)) / f;
    const float a = SafeRoot(u * u - h * h);
    elbow = AddScaled(AddScaled(s, dir, a), n, h);
  } else {
    t = AddScaled(s, dir, u + l);
    elbow = AddScaled(s, dir, u);
  }
  return true;
}

DriverIKBehaviour::Rotation DriverIKBehaviour::LookAtRotation(const GVector3& a, const GVector3& b,
                                                               const GVector3& up) {
  Rotation r;
  if (!Normalised(Sub(a, b), r.rows[2])) r.rows[2] = {0.0f, 0.0f, 1.0f};
  if (!Normalised(Cross(up, r.rows[2]), r.rows[0])) r.rows[0] = {1.0f, 0.0f, 0.0f};
  r.rows[1] = Cross(r.rows[2], r.rows[0]);
  return r;
}

KIV::GMatrix DriverIKBehaviour::LookAt(const GVector3& a, const GVector3& b, const GVector3& up) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const Rotation rotation = LookAtRotation(a, b, up);
  for (int r = 0; r < 3; ++r) {
    m.m[r][0] = rotation.rows[r].x;
    m.m[r][1] = rotation.rows[r].y;
    m.m[r][2] = rotation.rows[r].z;
  }
  SetIkTranslation(m, a);
  return m;
}

int DriverIKBehaviour::FindBones() {
  GraphicItem* item = FindGraphicItem(KIV::Hash64(kItemName));
  bool moved[kBoneCount] = {};
  int count = 0;
  for (int b = 0; b < kBoneCount; ++b) {
    KIV::CObject3d* found = nullptr;
    if (item != nullptr) {
      const KIV::uint64 id = KIV::Hash64(kBoneNames[b]);
      found = item->FindObject3dById(id);
      for (int i = 0; found == nullptr && i < item->GetObjectCount(); ++i) {
        KIV::CObject3d* object = item->GetObject(i);
        if (object != nullptr && object->GetNameId() == id) found = object;
      }
    }
    count += found != nullptr ? 1 : 0;
    if (!m_Bones[b].HoldInstead(found)) continue;
    moved[b] = true;
    m_Rest[b] = found != nullptr ? LocalOf(found) : KIV::GMatrix::IDENTITY;
  }
  for (ArmChain& chain : m_Chains) {
    const KIV::CObject3d* forearm = m_Bones[chain.bones[2]].object;
    const KIV::CObject3d* wrist = m_Bones[chain.bones[3]].object;
    if (moved[chain.bones[2]]) chain.upperLength = forearm != nullptr ? forearm->GetLocalMatrix()[12] : 0.0f;
    if (moved[chain.bones[3]]) chain.lowerLength = wrist != nullptr ? wrist->GetLocalMatrix()[12] : 0.0f;
  }
  return count;
}

DriverIKBehaviour::~DriverIKBehaviour() { DropBones(); }

void DriverIKBehaviour::DropBones() {
  for (int b = 0; b < kBoneCount; ++b) {
    m_Bones[b].HoldInstead(nullptr);
    m_Rest[b] = KIV::GMatrix::IDENTITY;
  }
  for (ArmChain& chain : m_Chains) chain.upperLength = chain.lowerLength = 0.0f;
}

bool DriverIKBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  // Every bone found anew, with its rest pose and lengths as the rig has them now.
  DropBones();
  SetItemsChanged(false);  // found now: the first update need not look again
  const int found = FindBones();
  IkLog().Info("\"%s\": %d of %d objects, arms of %.2f and %.2f m reaching for %s and %s", kItemName, found, kBoneCount,
               m_Chains[0].upperLength, m_Chains[0].lowerLength,
               m_Bones[kRightHandle].object != nullptr ? "the right grip" : "nothing",
               m_Bones[kLeftHandle].object != nullptr ? "the left grip" : "nothing");
  return true;
}

void DriverIKBehaviour::WriteLocal(const BufferLock& held, int bone, const KIV::GMatrix& local) {
  if (m_Bones[bone].object != nullptr) StoreMatrix(held, m_Bones[bone].Controller(), local);
}

void DriverIKBehaviour::WriteRestPose(const BufferLock& held) {
  // Only the chain bones: the grips are the bike's.
  for (int b = 0; b < kLeftHandle; ++b) WriteLocal(held, b, m_Rest[b]);
}

void DriverIKBehaviour::Reset() {
  const BufferLock held;
  WriteRestPose(held);
}

void DriverIKBehaviour::SolveArm(const BufferLock& held, const ArmChain& chain, KeptParentRows& kept) {
  KIV::CObject3d* arm = m_Bones[chain.bones[1]].object;
  KIV::CObject3d* forearm = m_Bones[chain.bones[2]].object;
  KIV::CObject3d* wrist = m_Bones[chain.bones[3]].object;
  const KIV::CObject3d* grip = m_Bones[chain.target].object;
  if (grip == nullptr || arm == nullptr || forearm == nullptr || wrist == nullptr) return;
  // The wrist's chain up to the root holds the forearm and the arm (and their parents) when the rig
  // hangs them so: their worlds are read from it. Every chain bone took its slot with the rest pose,
  // so the stores below write into the slots the chain reads.
  const WorldChain limb(held, wrist);
  auto position = [&held, &limb](const KIV::CObject3d* object) {
    float row[4];
    limb.Rows(held, object, row, 3, 1);
    return GVector3{row[0], row[1], row[2]};
  };
  // With the three bones hung one under the other they lead the chain, wrist first, and their
  // translation rows are carried up it together, each with the bits of its own walk.
  const bool hung = forearm->GetParent() == arm && wrist->GetParent() == forearm;
  GVector3 s, e, w;
  float leading[12];
  if (hung && limb.LeadingTranslations(3, leading)) {
    w = {leading[0], leading[1], leading[2]};
    e = {leading[4], leading[5], leading[6]};
    s = {leading[8], leading[9], leading[10]};
  } else {
    s = position(arm);
    e = position(forearm);
    w = position(wrist);
  }
  const GVector3 g = WorldPosition(held, grip);
  GVector3 t = AddScaled(w, Sub(g, w), chain.weight);
  GVector3 elbow;
  if (!SolveTwoBones(s, e, w, t, elbow)) return;
  const GVector3 up{0.0f, 1.0f, 0.0f};
  // Only the rotation rows of the two frames are read.
  const Rotation upper = LookAtRotation(s, elbow, up);
  const Rotation lower = LookAtRotation(elbow, t, up);
  // A world rotation becomes the bone's local one through its parent's rotation rows (the identity's
  // for a bone without parent); the bone keeps its current local translation.
  auto write = [this, &held](int bone, KIV::CObject3d* object, const Rotation& worldRotation, const float* parent) {
    // local = world x parent^T (the parent's rotation rows are orthonormal), a row at a time: lane c of
    // column k is the parent's element (c, k), and each lane sums 0 + w0 p0 + w1 p1 + w2 p2 in that
    // order, as the element by element sum did. The fourth column is 0, the fourth row the translation.
    __m128 column0 = _mm_loadu_ps(parent), column1 = _mm_loadu_ps(parent + 4), column2 = _mm_loadu_ps(parent + 8);
    __m128 column3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(column0, column1, column2, column3);
    const __m128 keepXyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    KIV::GMatrix local;
    for (int r = 0; r < 3; ++r) {
      __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_set1_ps(worldRotation.rows[r].x), column0));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(worldRotation.rows[r].y), column1));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(worldRotation.rows[r].z), column2));
      _mm_storeu_ps(local.m[r], _mm_and_ps(sum, keepXyz));
    }
    // The translation only: read where the matrix is kept, not copied whole.
    const float* own = GetObjectWorldMatrixFloats(held, object);
    SetIkTranslation(local, GVector3{own[12], own[13], own[14]});
    WriteLocal(held, bone, local);
  };
  // Only a parent's rotation rows are read, each just before its bone's store.
  float rows[12];
  auto parentRows = [&held, &limb, &rows](const KIV::CObject3d* object) -> const float* {
    if (object->GetParent() == nullptr) return &KIV::GMatrix::IDENTITY.m[0][0];
    limb.Rows(held, object->GetParent(), rows, 0, 3);
    return rows;
  };
  // The arm's parent rows are kept for the other arm when this arm's three bones hang below that
  // parent one under the other: the stores then leave every matrix of the parent's walk as it was, so
  // the other arm's walk from the same parent would give the same bits.
  const KIV::CObject3d* shoulder = arm->GetParent();
  const float* armParent;
  if (shoulder != nullptr && shoulder == kept.parent) {
    armParent = kept.rows;
  } else if (shoulder != nullptr && hung) {
    limb.Rows(held, shoulder, kept.rows, 0, 3);
    kept.parent = shoulder;
    armParent = kept.rows;
  } else {
    armParent = parentRows(arm);
  }
  write(chain.bones[1], arm, upper, armParent);
  write(chain.bones[2], forearm, lower, parentRows(forearm));
  const Rotation identity{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  write(chain.bones[3], wrist, identity, parentRows(wrist));
}

void DriverIKBehaviour::Update(BehaviourInput* input) {
  if (TakeItemsChanged()) FindBones();
  if (input == nullptr) return;
  const KIV::int32 lod = input->GetFinestLod();
  if (lod != -1 && lod > kFinestIkLod) return;
  const BufferLock held;
  // Every bone's controller is its own object, read before each store: ask for all of them first.
  for (const ControlledObject& bone : m_Bones) bone.kept.Prefetch();
  WriteRestPose(held);
  if (input->GetClassId() == BehaviourInputVehicle::kClassId) {
    const auto& vehicle = static_cast<const BehaviourInputVehicle&>(*input);
    KIV::GMatrix local;
    if (m_Bones[kDriver].object != nullptr) {
      WriteLocal(held, kDriver, vehicle.m_Spare[0].Multiply(local, m_Rest[kDriver]));
    }
    if (m_Bones[kNeck].object != nullptr) {
      KIV::GMatrix neck = vehicle.m_Spare[1];
      SetIkTranslation(neck, GVector3{0.0f, 0.0f, 0.0f});
      WriteLocal(held, kNeck, neck.Multiply(local, m_Rest[kNeck]));
    }
    if (m_Bones[kSteering].object != nullptr) {
      KIV::GMatrix rotation;
      KIV::GMatrix::FromUnitAxisAngle(GVector3{0.0f, 0.0f, 1.0f}, rotation, vehicle.m_fSteeringWheelAngle);
      WriteLocal(held, kSteering, rotation.Multiply(local, m_Rest[kSteering]));
    }
  }
  KeptParentRows kept;
  SolveArm(held, m_Chains[0], kept);
  SolveArm(held, m_Chains[1], kept);
}

}  // namespace GCLib
