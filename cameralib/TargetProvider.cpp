/*
 * Turns the frames of a camera target into the one matrix a camera follows, with optional
 * blending, levelling and damping. The factory finds a creator by the record's class ID and hands
 * the record to SetParams; Update then reads the record and the target and leaves its result in
 * m_Matrix. The two derived providers here run the base Update first and then rework or replace
 * m_Matrix. Fields of a derived record are read only after its class ID has been checked. Creators
 * and record descriptions are set up during static initialisation.
 */
#include "cameralib/TargetProvider.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GQuaternion.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/targets/SmorzedTargetProvider.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"

namespace cameralib {

namespace provider_math {

using KIV::GMatrix;
using KIV::GVector3;

GVector3 Row(const GMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
void SetRow(GMatrix& m, int r, const GVector3& v) {
  m.m[r][0] = v.x;
  m.m[r][1] = v.y;
  m.m[r][2] = v.z;
}
float DotOf(const GVector3& a, const GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
GVector3 CrossOf(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
GVector3 MinusScaled(const GVector3& a, const GVector3& b, float s) {
  return {a.x - b.x * s, a.y - b.y * s, a.z - b.z * s};
}
// Returns false and leaves v untouched if its length is at most 1e-6, infinite or NaN. The
// comparison is negated so that a NaN length fails it too.
bool Normalised(GVector3& v) {
  const float length = std::sqrt(DotOf(v, v));
  if (!(length > 1e-6f) || !std::isfinite(length)) return false;
  v = {v.x / length, v.y / length, v.z / length};
  return true;
}

// The rotation of an orthonormal frame (row-vector convention) as a unit quaternion.
KIV::GQuaternion ToQuaternion(const GMatrix& m) {
  KIV::GQuaternion q;
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  // The branches divide by four times a quaternion component that is well away from zero. The
  // identity has trace 3, so s is 4 and w is 1. A half turn about y has the diagonal -1, 1, -1 and
  // trace -1, where w is 0; the y branch then gives s = 4 and y = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q.w = 0.25f * s;
    q.x = (m.m[1][2] - m.m[2][1]) / s;
    q.y = (m.m[2][0] - m.m[0][2]) / s;
    q.z = (m.m[0][1] - m.m[1][0]) / s;
  } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
    const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
    q.w = (m.m[1][2] - m.m[2][1]) / s;
    q.x = 0.25f * s;
    q.y = (m.m[1][0] + m.m[0][1]) / s;
    q.z = (m.m[2][0] + m.m[0][2]) / s;
  } else if (m.m[1][1] > m.m[2][2]) {
    const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
    q.w = (m.m[2][0] - m.m[0][2]) / s;
    q.x = (m.m[1][0] + m.m[0][1]) / s;
    q.y = 0.25f * s;
    q.z = (m.m[2][1] + m.m[1][2]) / s;
  } else {
    const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
    q.w = (m.m[0][1] - m.m[1][0]) / s;
    q.x = (m.m[2][0] + m.m[0][2]) / s;
    q.y = (m.m[2][1] + m.m[1][2]) / s;
    q.z = 0.25f * s;
  }
  return q;
}

// The rotation of a from towards b by t; the translation row of out is left as it is.
void SlerpRotation(GMatrix& out, const GMatrix& a, const GMatrix& b, float t) {
  // Both inputs are turned into quaternions before out is written, so out may be the same matrix
  // as a or b; the rotation filter relies on this.
  KIV::GQuaternion q = KIV::GQuaternion::Slerp(ToQuaternion(a), ToQuaternion(b), t);
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(length > 1e-12f)) return;
  // Renormalising keeps scale out of the rotation, which matters when the result is fed back in on
  // the next update.
  q = {q.x / length, q.y / length, q.z / length, q.w / length};
  GMatrix rotation;
  q.ToMatrix(rotation);
  for (int r = 0; r < 3; ++r) SetRow(out, r, Row(rotation, r));
}

// Up from forward and right, as the target's frames have it (right x up = forward).
void CompleteFrame(GMatrix& m, const GVector3& right, const GVector3& forward) {
  // Right and forward must be perpendicular unit vectors; their cross product then has unit length
  // already, so the result of Normalised can be ignored. The translation row is not touched.
  GVector3 up = CrossOf(forward, right);
  Normalised(up);
  SetRow(m, 0, right);
  SetRow(m, 1, up);
  SetRow(m, 2, forward);
}

// Roll and pitch levelling; a frame whose levelled axis vanishes (looking straight up or down with
// pitch levelled to 0) keeps its rotation.
void Level(GMatrix& m, bool roll, float rollFactor, bool pitch, float pitchFactor) {
  if (!roll && !pitch) return;
  GVector3 right = Row(m, 0);
  GVector3 forward = Row(m, 2);
  // A factor of 0 flattens the axis, 1 leaves its tilt and values between reduce it. With factor
  // 0, a right axis of (0.8, 0.6, 0) becomes (0.8, 0, 0), then (1, 0, 0) once normalised.
  if (roll) right.y *= rollFactor;
  if (pitch) forward.y *= pitchFactor;
  // When pitch is levelled, forward is settled first and right is made perpendicular to it. With
  // roll alone, right is settled and forward gives way. The early returns leave m unchanged,
  // because only copies have been edited so far.
  if (pitch) {
    if (!Normalised(forward)) return;
    right = MinusScaled(right, forward, DotOf(right, forward));
    if (!Normalised(right)) return;
  } else {
    if (!Normalised(right)) return;
    forward = MinusScaled(forward, right, DotOf(forward, right));
    if (!Normalised(forward)) return;
  }
  CompleteFrame(m, right, forward);
}

}  // namespace provider_math

// Rotation is slerped and position blended linearly: x from 10 to 20 at t = 0.25 gives 12.5. The
// position is not clamped, so t outside 0 to 1 extrapolates it. Working in a local result lets out
// alias an input.
void InterpolateFramesSpherical(KIV::GMatrix& out, const KIV::GMatrix& a, const KIV::GMatrix& b, float t) {
  using namespace provider_math;
  KIV::GMatrix result = KIV::GMatrix::IDENTITY;
  SlerpRotation(result, a, b, t);
  for (int c = 0; c < 3; ++c) result.m[3][c] = a.m[3][c] + (b.m[3][c] - a.m[3][c]) * t;
  out = result;
}

// Type 1 blends all sixteen entries linearly, type 2 turns about the vertical through centre, and
// type 3 slerps the rotation. Only type 2 reads centre.
void InterpolateFrames(KIV::GMatrix& out, const KIV::GMatrix& a, const KIV::GMatrix& b, float t, int type,
                       const KIV::GVector3& centre) {
  KIV::GMatrix result = KIV::GMatrix::IDENTITY;
  switch (type) {
    case 1:
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) result.m[r][c] = a.m[r][c] + (b.m[r][c] - a.m[r][c]) * t;
      }
      break;
    case 2: {
      const KIV::GVector3 vertical{0.0f, 1.0f, 0.0f};
      const KIV::GVector3 pa{a.m[3][0] - centre.x, a.m[3][1] - centre.y, a.m[3][2] - centre.z};
      const KIV::GVector3 pb{b.m[3][0] - centre.x, b.m[3][1] - centre.y, b.m[3][2] - centre.z};
      const KIV::GVector3 p = InterpolateAroundAxis(pa, pb, t, vertical);
      KIV::GVector3 forward = InterpolateAroundAxis({a.m[2][0], a.m[2][1], a.m[2][2]}, {b.m[2][0], b.m[2][1], b.m[2][2]},
                                                    t, vertical);
      KIV::GVector3 right;
      // Right is built from the vertical, so it is horizontal and any roll in the two inputs is
      // dropped.
      vertical.Cross(right, forward);
      const float rightLength = right.Length();
      const float forwardLength = forward.Length();
      if (rightLength > 1e-7f && forwardLength > 1e-7f) {
        // A forward axis along the vertical leaves the rotation as the identity.
        right *= 1.0f / rightLength;
        forward *= 1.0f / forwardLength;
        KIV::GVector3 up;
        forward.Cross(up, right);
        const KIV::GVector3* rows[3] = {&right, &up, &forward};
        for (int r = 0; r < 3; ++r) {
          result.m[r][0] = rows[r]->x;
          result.m[r][1] = rows[r]->y;
          result.m[r][2] = rows[r]->z;
        }
      }
      result.m[3][0] = centre.x + p.x;
      result.m[3][1] = centre.y + p.y;
      result.m[3][2] = centre.z + p.z;
      break;
    }
    case 3:
      InterpolateFramesSpherical(result, a, b, t);
      break;
    default:
      // An unknown type yields an unrotated frame at the origin, not one of the inputs.
      result.m[3][0] = result.m[3][1] = result.m[3][2] = 0.0f;
      break;
  }
  out = result;
}

// ---- plain provider

CZL_TargetProvider::~CZL_TargetProvider() = default;

void CZL_TargetProvider::Update(SZL_CameraData& context) {
  using namespace provider_math;
  // Without a target or a record, m_Matrix keeps its last value and m_bFirstUpdate stays as it
  // was.
  if (context.m_pTarget == nullptr || m_pParams == nullptr) return;
  const SZL_Params& p = *m_pParams;
  const KIV::GMatrix& first = context.m_pTarget->GetMatrix(static_cast<int>(p.m_uiTargetIndex));
  KIV::GMatrix frame = first;
  if (p.m_uiSecondIndex != p.m_uiTargetIndex && p.m_fFactor != 0.0f) {
    const KIV::GMatrix& second = context.m_pTarget->GetMatrix(static_cast<int>(p.m_uiSecondIndex));
    // A factor of exactly 1 copies the second frame, which avoids the quaternion round trip and
    // its rounding.
    if (p.m_fFactor == 1.0f) {
      frame = second;
    } else {
      InterpolateFramesSpherical(frame, first, second, p.m_fFactor);
    }
  }
  Level(frame, p.m_bSuppressRoll, p.m_fSuppressRollFactor, p.m_bSuppressPitch, p.m_fSuppressPitchFactor);

  if (p.m_fRotationErrorHalvingTime > 0.0f) {
    const float dt = context.m_fTimeStep;
    if (dt != m_fFilterStep) {
      // This is the share of the remaining rotation error removed in one step. A step equal to the
      // halving time gives 0.5; half that time gives 1 - 0.5^0.5, about 0.29. The power is not
      // recomputed while the time step repeats.
      m_fFilterFactor = 1.0f - std::pow(0.5f, dt / p.m_fRotationErrorHalvingTime);
      m_fFilterStep = dt;
    }
    if (m_bFirstUpdate) {
      // Starting from the current frame keeps the camera from swinging in from an older rotation.
      m_FilteredRotation = frame;
    } else {
      SlerpRotation(m_FilteredRotation, m_FilteredRotation, frame, m_fFilterFactor);
    }
    // Only rotation is damped; the position in frame passes through without lag.
    for (int c = 0; c < 3; ++c) m_FilteredRotation.m[3][c] = 0.0f;
    for (int r = 0; r < 3; ++r) SetRow(frame, r, Row(m_FilteredRotation, r));
  }
  m_Matrix = frame;
  m_bFirstUpdate = false;
}

// ---- motocross provider

CZL_TargetProviderZe::CZL_TargetProviderZe() {
  // These are starting values; SetParams later replaces the halving times and passes the step and
  // maximum step back unchanged.
  m_GroundFilter.SetHalvingTimes(0.1f, 1.0f / 60.0f, 2.0f);
  m_ShiftFilter.SetHalvingTimes(0.1f, 1.0f / 60.0f, 2.0f);
}

void CZL_TargetProviderZe::SetParams(const CZL_TargetProvider::SZL_Params* record) {
  CZL_TargetProvider::SetParams(record);
  // A record of another class has none of the fields read below, so the filters then keep their
  // current halving times.
  if (record == nullptr || record->GetClassID() != GetCameraTypeId(ECameraType::TargetProviderZe)) return;
  const auto* p = static_cast<const SZL_Params*>(record);
  m_GroundFilter.SetHalvingTimes(p->m_fGroundToAirHalvingTime, m_GroundFilter.m_fStep, m_GroundFilter.m_fMaxStep);
  m_ShiftFilter.SetHalvingTimes(p->m_fCorneringHalvingTime, m_ShiftFilter.m_fStep, m_ShiftFilter.m_fMaxStep);
}

void CZL_TargetProviderZe::Update(SZL_CameraData& context) {
  using namespace provider_math;
  // The first frame is taken as it is: both damped values start at this frame's values.
  if (m_bFirstUpdate) {
    m_GroundFilter.RequestReinit();
    m_ShiftFilter.RequestReinit();
  }
  // The base call clears m_bFirstUpdate, so the check above has to come before it. It also leaves
  // the levelled and damped frame that the steps below start from.
  CZL_TargetProvider::Update(context);
  if (context.m_pTarget == nullptr || m_pParams == nullptr ||
      m_pParams->GetClassID() != GetCameraTypeId(ECameraType::TargetProviderZe)) {
    return;
  }
  const auto& p = *static_cast<const SZL_Params*>(m_pParams);
  const float dt = context.m_fTimeStep;

  KIV::GVector3 ground;
  const bool knowsGround = context.m_pTarget->GetGroundPoint(ground);
  // A target that knows no ground point counts as being on the ground. With a threshold of 1, a
  // height of 1.2 above the ground counts as airborne.
  const bool onGround = !knowsGround || p.m_fHeightThreshold > m_Matrix.m[3][1] - ground.y;
  m_GroundFilter.Update(dt, onGround ? 1.0f : 0.0f);

  KIV::GVector3 shift;
  const float speed = context.m_pTarget->GetSpeed();
  if (speed > p.m_fSpeedThreshold) {
    // The y of the right axis measures the lean. With y = -0.3, speed 20, factor 0.1 and
    // m_fShiftDelta 0.5, the product 0.6 is clamped to 0.5. std::clamp needs m_fShiftDelta to be
    // non-negative. The shift is then laid along the horizontal part of the right axis.
    const float s = std::clamp(-m_Matrix.m[0][1] * speed * p.m_fSpeedFactor, -p.m_fShiftDelta, p.m_fShiftDelta);
    shift = {m_Matrix.m[0][0] * s, 0.0f, m_Matrix.m[0][2] * s};
  }
  m_ShiftFilter.Update(dt, shift);

  KIV::GMatrix shifted = m_Matrix;
  const KIV::GVector3 filteredShift = m_ShiftFilter.GetValue();
  shifted.m[3][0] += filteredShift.x;
  shifted.m[3][1] += filteredShift.y;
  shifted.m[3][2] += filteredShift.z;
  const float groundFactor = std::clamp(m_GroundFilter.GetValue(), 0.0f, 1.0f);
  // Factor 1 gives the shifted frame and 0 gives the target's matrix 4; the filter makes takeoff
  // and landing a gradual change between them.
  InterpolateFramesSpherical(m_Matrix, context.m_pTarget->GetMatrix(4), shifted, groundFactor);

  // The heading only: forward horizontal, right across it, up from the two.
  GVector3 forward = Row(m_Matrix, 2);
  forward.y = 0.0f;
  if (!Normalised(forward)) return;
  // With forward.y at 0, this subtraction leaves the y of right alone, so pitch is removed while
  // lean can remain.
  GVector3 right = MinusScaled(Row(m_Matrix, 0), forward, DotOf(Row(m_Matrix, 0), forward));
  if (!Normalised(right)) return;
  CompleteFrame(m_Matrix, right, forward);
}

// ---- matrix provider

void CZL_MatrixTargetProvider::Activate(SZL_CameraData& context) {
  (void)context;
  // Clearing first means a lookup that fails below cannot leave the source of an earlier
  // activation in use.
  m_pSource = nullptr;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || p->GetClassID() != GetCameraTypeId(ECameraType::MatrixTargetProvider) || p->Query.IsEmpty()) {
    return;
  }
  const KIV::MetadataQuery query(p->Query.c_str(), nullptr);
  KIV::MetadataQueryResult result;
  if (!query.Execute(result) || result.GetNumOfResults() < 1) return;
  // Camera data can name any property: only a matrix is followed.
  const KIV::Metadata::Property* property = result.GetProperty();
  if (property == nullptr || property->GetXmlType() != KIV::Metadata::kXmlMatrix) return;
  // The matrix is borrowed, not copied, so it must outlive its use here. Update reads it afresh,
  // and further query results are ignored.
  m_pSource = static_cast<const KIV::GMatrix*>(result.GetResult(0));
}

void CZL_MatrixTargetProvider::Update(SZL_CameraData& context) {
  CZL_TargetProvider::Update(context);
  // The source replaces the whole base result, including its levelling and damping; without a
  // source the base result stands.
  if (m_pSource != nullptr) m_Matrix = *m_pSource;
}

// ---- factory

namespace {
CZL_TargetProviderFactory* g_pTargetProviderFactory = nullptr;
}  // namespace

// The link to the previous factory is stored before the global is overwritten. Nested factories
// must be destroyed in reverse order of creation for the links to stay valid.
CZL_TargetProviderFactory::CZL_TargetProviderFactory() : m_pPrevious(g_pTargetProviderFactory) {
  g_pTargetProviderFactory = this;
}
CZL_TargetProviderFactory::~CZL_TargetProviderFactory() {
  // A factory made for a while (a tool, a test) hands the role back to the one it replaced.
  if (g_pTargetProviderFactory == this) g_pTargetProviderFactory = m_pPrevious;
}
CZL_TargetProviderFactory* CZL_TargetProviderFactory::Instance() { return g_pTargetProviderFactory; }

// Returns null for a null record or a class ID with no registered creator. The record is set
// before the provider is handed out.
CZL_TargetProvider* CZL_TargetProviderFactory::Create(const CZL_TargetProvider::SZL_Params* record) {
  if (record == nullptr) return nullptr;
  const auto creator = TargetProviderLibraryTable().Find(record->GetClassID());
  CZL_TargetProvider* provider = creator != nullptr ? creator() : nullptr;
  if (provider != nullptr) provider->SetParams(record);
  return provider;
}

namespace {
// The variable exists so that its initialiser runs the registrations at startup. Create can only
// build types that have an entry in this table.
const bool s_providerTypesRegistered = [] {
  FactoryTable<CZL_TargetProvider>& table = TargetProviderLibraryTable();
  table.Register(GetCameraTypeId(ECameraType::TargetProvider), &CreateWithAllocator<CZL_TargetProvider, CZL_TargetProvider>);
  table.Register(GetCameraTypeId(ECameraType::TargetProviderZe),
                 &CreateWithAllocator<CZL_TargetProvider, CZL_TargetProviderZe>);
  table.Register(GetCameraTypeId(ECameraType::MatrixTargetProvider),
                 &CreateWithAllocator<CZL_TargetProvider, CZL_MatrixTargetProvider>);
  table.Register(GetCameraTypeId(ECameraType::SmorzedTargetProvider),
                 &CreateWithAllocator<CZL_TargetProvider, CZL_SmorzedTargetProvider>);
  return true;
}();
}  // namespace

// ---- records

const CObjectId& CZL_TargetProvider::SZL_Params::GetClassID() const {
  // This ID is both the factory table's key and the value compared before downcasts, so it must
  // match the one registered for the provider.
  return GetCameraTypeId(ECameraType::TargetProvider);
}
CZL_TargetProvider::SZL_Params::~SZL_Params() = default;
const CObjectId& CZL_TargetProviderZe::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::TargetProviderZe);
}
CZL_TargetProviderZe::SZL_Params::~SZL_Params() = default;
const CObjectId& CZL_MatrixTargetProvider::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::MatrixTargetProvider);
}
CZL_MatrixTargetProvider::SZL_Params::~SZL_Params() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, offset and size, so both come from the same member.
#define ZL_PROVIDER_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_TargetProvider::SZL_Params::GetMetadata() {
  using P = CZL_TargetProvider::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"TargetProvider", nullptr, 0, "m_uiClassId", &s_instancer};
  // The count 9 covers the class ID entry and the eight fields; keep it in step with the calls
  // below.
  return DescribeClass<P, 9>(info, [](ClassProperties& p) {
    p.AddClassId<P>("m_uiClassId", &P::GetClassID);
    // Unsigned indices are read as the engine's integers (same size).
    p.Add<GInt>("m_uiTargetIndex", ZL_PROVIDER_MEMBER(P, m_uiTargetIndex));
    p.Add<GInt>("m_uiSecondIndex", ZL_PROVIDER_MEMBER(P, m_uiSecondIndex));
    p.Add<GReal>("m_fFactor", ZL_PROVIDER_MEMBER(P, m_fFactor));
    p.Add<GBool>("m_bSuppressRoll", ZL_PROVIDER_MEMBER(P, m_bSuppressRoll));
    p.Add<GReal>("m_fSuppressRollFactor", ZL_PROVIDER_MEMBER(P, m_fSuppressRollFactor));
    p.Add<GBool>("m_bSuppressPitch", ZL_PROVIDER_MEMBER(P, m_bSuppressPitch));
    p.Add<GReal>("m_fSuppressPitchFactor", ZL_PROVIDER_MEMBER(P, m_fSuppressPitchFactor));
    p.Add<GReal>("m_fRotationErrorHalvingTime", ZL_PROVIDER_MEMBER(P, m_fRotationErrorHalvingTime));
  });
}

KIV::Metadata::Class* CZL_TargetProviderZe::SZL_Params::GetMetadata() {
  using P = CZL_TargetProviderZe::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  // Asking for the parent's metadata here builds it first, whatever order the globals at the end
  // are initialised in.
  ClassInfo info{"cameralib::CZL_TargetProviderZeSZL_Params", CZL_TargetProvider::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::TargetProviderZe).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 6>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_fShiftDelta", ZL_PROVIDER_MEMBER(P, m_fShiftDelta));
    p.Add<GReal>("m_fSpeedFactor", ZL_PROVIDER_MEMBER(P, m_fSpeedFactor));
    p.Add<GReal>("m_fSpeedThreshold", ZL_PROVIDER_MEMBER(P, m_fSpeedThreshold));
    p.Add<GReal>("m_fHeightThreshold", ZL_PROVIDER_MEMBER(P, m_fHeightThreshold));
    p.Add<GReal>("m_fGroundToAirHalvingTime", ZL_PROVIDER_MEMBER(P, m_fGroundToAirHalvingTime));
    p.Add<GReal>("m_fCorneringHalvingTime", ZL_PROVIDER_MEMBER(P, m_fCorneringHalvingTime));
  });
}

KIV::Metadata::Class* CZL_MatrixTargetProvider::SZL_Params::GetMetadata() {
  using P = CZL_MatrixTargetProvider::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_MatrixTargetProviderSZL_Params", CZL_TargetProvider::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::MatrixTargetProvider).ToUInt64(), nullptr, &s_instancer};
  // An empty Query is accepted: Activate then finds no source and the provider behaves like the
  // plain one.
  return DescribeClass<P, 1>(info, [](ClassProperties& p) { p.Add<GString>("Query", ZL_PROVIDER_MEMBER(P, Query)); });
}

#undef ZL_PROVIDER_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib

// The provider records' classes exist before the first camera file is read.
KIV::Metadata::Class* g_pTargetProviderParamsMetadata = cameralib::CZL_TargetProvider::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pTargetProviderZeParamsMetadata = cameralib::CZL_TargetProviderZe::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pMatrixTargetProviderParamsMetadata =
    cameralib::CZL_MatrixTargetProvider::SZL_Params::GetMetadata();
// This type's creator is registered in the table above, so its record class is built alongside the
// others.
KIV::Metadata::Class* g_pSmorzedTargetProviderParamsMetadata =
    cameralib::CZL_SmorzedTargetProvider::SZL_Params::GetMetadata();
