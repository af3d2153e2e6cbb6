/*
 * Plays a list of camera moves in order, blending position, rotation and field of view from the
 * start to the end of each item. Activate rewinds the list and looks up the optional finish event
 * and target matrix; Update advances the clock, picks the item and writes the view. The item index
 * is also the end marker: once it equals the item count, Update leaves the view alone. The event
 * node is released on deactivation or, failing that, in the destructor.
 */
#include "cameralib/cameras/PanCamera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

namespace cameralib {

namespace {

// Zero means "use the record's duration"; any other value, even a negative one, is taken as it is.
float PanItemDuration(const PanCameraItem& item, const CZL_PanCamera::SZL_Params& record) {
  return item.fDuration != 0.0f ? item.fDuration : record.m_fDuration;
}

bool PanFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

const CObjectId& CZL_PanCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::PanCamera); }

CZL_PanCamera::~CZL_PanCamera() {
  if (m_pFinishEvent != nullptr) EventRegistry::GetInstance()->AssignNode(m_pFinishEvent, nullptr);
}

void CZL_PanCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  // Cleared first, so a record without a query, or a query that fails, can't reuse the matrix of
  // an earlier activation.
  m_pTargetMatrix = nullptr;
  m_iItem = 0;
  m_fTime = 0.0f;
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  if (record == nullptr) return;
  if (!record->m_szFinishEventName.IsEmpty()) {
    EventRegistry::GetInstance()->AssignNode(m_pFinishEvent, record->m_szFinishEventName.c_str());
  }
  if (!record->m_szTargetQuery.IsEmpty()) {
    // A query that finds nothing (or not a matrix) leaves the pan in the world.
    KIV::MetadataQuery query;
    KIV::MetadataQueryResult result;
    if (query.Init(record->m_szTargetQuery.c_str()) && query.Execute(result) && !result.IsEmpty()) {
      const KIV::Metadata::Property* property = result.GetProperty();
      // The result is an untyped pointer, so the handler is compared before the cast. The pointer
      // is kept, not a copy: later updates read the matrix's current value, and it must stay valid
      // while the pan runs.
      if (property != nullptr && property->GetTypeHandler() == KIV::Metadata::GetMetadataTypeHandler<KIV::GMatrix>()) {
        m_pTargetMatrix = static_cast<const KIV::GMatrix*>(result.GetResult(0));
      }
    }
  }
  if (record->m_aCameraItems.Count() > 0) {
    const PanCameraItem& first = record->m_aCameraItems[0];
    CameraLibLog().Info("PanCamera: %d pan(s) over %.1f s, the first from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)%s",
                        static_cast<int>(record->m_aCameraItems.Count()), GetDuration(), first.mFrom.m[3][0],
                        first.mFrom.m[3][1], first.mFrom.m[3][2], first.mTo.m[3][0], first.mTo.m[3][1], first.mTo.m[3][2],
                        m_pTargetMatrix != nullptr ? " about its target" : "");
  }
}

void CZL_PanCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  if (record == nullptr) return;
  const int count = record->m_aCameraItems.Count();
  // Covers both an empty list and a finished pan, whose index equals the count.
  if (m_iItem < 0 || m_iItem >= count) return;
  m_fTime += context.m_fTimeStep;
  float d = PanItemDuration(record->m_aCameraItems[m_iItem], *record);
  // Time beyond the end is dropped, and at most one item is passed per update. With a duration of
  // 2 s, a clock of 2.01 s starts the next item at 0, not at 0.01.
  if (m_fTime > d) {
    m_fTime = 0.0f;
    ++m_iItem;
    if (m_iItem >= count) {
      // Fires at the end of every pass, so a looping pan fires it repeatedly and a single one
      // once.
      if (m_pFinishEvent != nullptr) m_pFinishEvent->Fire(nullptr, nullptr);
      if (!record->m_bLoop) {
        m_iItem = count;  // the last view stays
        return;
      }
      m_iItem = 0;
    }
    // The duration is read again because the blend below must divide by the new item's length, not
    // the old one's.
    d = PanItemDuration(record->m_aCameraItems[m_iItem], *record);
    // The new item may start far from where the last one ended, so the change is marked as a cut,
    // also when the list loops.
    context.MarkCut();
  }
  const PanCameraItem& item = record->m_aCameraItems[m_iItem];
  // An item of no length (0/0) is over at once.
  const float t = d > 0.0f ? std::clamp(m_fTime / d, 0.0f, 1.0f) : 1.0f;
  KIV::GMatrix a = item.mFrom;
  KIV::GMatrix b = item.mTo;
  if (m_pTargetMatrix != nullptr) {
    // Each end can be tied to the target on its own, so a move may start in the world and finish
    // relative to the target.
    if (item.bFromFrameTarget) item.mFrom.Multiply(a, *m_pTargetMatrix);
    if (item.bToFrameTarget) item.mTo.Multiply(b, *m_pTargetMatrix);
  }
  const KIV::GQuaternion qa = a.ToQuaternion();
  const KIV::GQuaternion qb = b.ToQuaternion();
  KIV::GMatrix frame;
  KIV::GQuaternion::Slerp(qa, qb, t).ToMatrix(frame);
  // Quaternions carry no translation, so the position is blended separately, after ToMatrix has
  // filled the frame. From x = 0 to x = 4 at t = 0.25 gives x = 1.
  for (int i = 0; i < 3; ++i) frame.m[3][i] = a.m[3][i] + (b.m[3][i] - a.m[3][i]) * t;
  // Here the blended frame as a whole is taken as local to the target, so the path moves and turns
  // with it. The copy keeps the multiplication from reading the matrix it writes.
  if (m_pTargetMatrix != nullptr && record->m_bFrameTarget) {
    const KIV::GMatrix local = frame;
    local.Multiply(frame, *m_pTargetMatrix);
  }
  const KIV::GVector3 eye{frame.m[3][0], frame.m[3][1], frame.m[3][2]};
  const KIV::GVector3 up{frame.m[1][0], frame.m[1][1], frame.m[1][2]};
  // The interest is the eye plus the frame's z row, so only its direction matters.
  const KIV::GVector3 interest{eye.x + frame.m[2][0], eye.y + frame.m[2][1], eye.z + frame.m[2][2]};
  if (PanFinite(eye) && PanFinite(up) && PanFinite(interest)) {
    context.m_vPosition = eye;
    context.m_vUp = up;
    context.m_vInterest = interest;
  }
  float focal = record->m_fRadFocal;
  // A zero end falls back to the record's angle. With a record angle of 1.0, a start of 0 and an
  // end of 0.5, halfway gives 0.75.
  if (item.fFromFocal != 0.0f || item.fToFocal != 0.0f) {
    const float from = item.fFromFocal != 0.0f ? item.fFromFocal : record->m_fRadFocal;
    const float to = item.fToFocal != 0.0f ? item.fToFocal : record->m_fRadFocal;
    focal = from + (to - from) * t;
  }
  // An angle that isn't positive and finite leaves the context's field of view unchanged.
  if (focal > 0.0f && std::isfinite(focal)) context.m_fFov = focal;
}

// The length of one pass, whether or not the pan loops. Items without a positive, finite duration
// add nothing: with a record duration of 4, items of 0, 2 and -1 total 6.
float CZL_PanCamera::GetDuration() const {
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  if (record == nullptr) return 0.0f;
  float total = 0.0f;
  for (const PanCameraItem& item : record->m_aCameraItems) {
    const float d = PanItemDuration(item, *record);
    if (std::isfinite(d) && d > 0.0f) total += d;
  }
  return std::isfinite(total) ? total : 0.0f;
}

void CZL_PanCamera::Deactivate(SZL_CameraData& context) {
  (void)context;
  if (m_pFinishEvent != nullptr) EventRegistry::GetInstance()->AssignNode(m_pFinishEvent, nullptr);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_PAN(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_PanCamera::SZL_Params::GetMetadata() {
  using P = CZL_PanCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"PanCamera", CZL_Camera::SZL_Params::GetMetadata(), GetCameraTypeId(ECameraType::PanCamera).ToUInt64(),
                 nullptr, &s_instancer};
  // The 7 must match the number of properties added below.
  return DescribeClass<P, 7>(info, [](ClassProperties& p) {
    p.AddArray<PanCameraItem>("m_aCameraItems", ZL_PAN(P, m_aCameraItems));
    p.Add<GReal>("m_fDuration", ZL_PAN(P, m_fDuration));
    p.AddUnit<GReal>("m_fRadFocal", offsetof(P, m_fRadFocal), sizeof(GReal), KIV::Metadata::kXmlAngle);
    p.Add<GBool>("m_bLoop", ZL_PAN(P, m_bLoop));
    p.Add<GString>("m_szFinishEventName", ZL_PAN(P, m_szFinishEventName));
    p.Add<GString>("m_szTargetQuery", ZL_PAN(P, m_szTargetQuery));
    p.Add<GBool>("m_bFrameTarget", ZL_PAN(P, m_bFrameTarget));
  });
}

#undef ZL_PAN
#pragma GCC diagnostic pop

}  // namespace cameralib

KIV::Metadata::Class* g_pPanCameraRecordMetadata = cameralib::CZL_PanCamera::SZL_Params::GetMetadata();
// Registers the creator during static initialisation, so the factory can build this camera from
// its type id.
const bool g_bPanCameraRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::PanCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_PanCamera>);
  return true;
}();
