/*
 * Camera sets that decide which child has the view: by elapsed time, by a path in the record, or
 * by the target's distance along the track spline. The timed and spline sets mark a child with
 * MakePending, hand it its local time or distance through ITimedCamera, and then run the base
 * set's Update. The timed set advances its total and child clocks together. The spline set must
 * have its behaviours attached first, since that fetches the spline and sorts the children that
 * Update searches.
 */
#include "cameralib/cameras/CameraSetVariants.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "os/PerformanceCounter.h"
#include "physics/splines/SplineRangeMapper.h"

namespace cameralib {

namespace set_variants_detail {

// Shared by all timed sets. While it is null the performance counter supplies the seed.
CZL_TimedCameraSet::SeedClock g_seedClock = nullptr;

// A camera that is null or not timed yields 0, so it takes up no room on the time line.
float DurationOf(const CZL_Camera* camera) {
  const auto* timed = dynamic_cast<const ITimedCamera*>(camera);
  return timed != nullptr ? timed->GetDuration() : 0.0f;
}

}  // namespace set_variants_detail

// ---- timed set ----------------------------------------------------------------------------------

void CZL_TimedCameraSet::SetSeedClock(SeedClock clock) { set_variants_detail::g_seedClock = clock; }

CZL_TimedCameraSet::CZL_TimedCameraSet() { Reseed(); }

CZL_TimedCameraSet::~CZL_TimedCameraSet() { UnregisterEventName(m_pEndEvent); }

void CZL_TimedCameraSet::Reseed() {
  const long long microseconds = set_variants_detail::g_seedClock != nullptr ? set_variants_detail::g_seedClock()
                                                                              : os::GetPerformanceTimeMicroseconds();
  const auto value = static_cast<unsigned long long>(microseconds);
  // Folds both halves together so the high bits count as well: 0x100000005 gives 5 ^ 1 = 4.
  m_iRandomState = static_cast<int32_t>(static_cast<uint32_t>(value) ^ static_cast<uint32_t>(value >> 32));
}

// Gives the start time of child n, or the total when n reaches the count: durations 3, 5 and 2
// give 8 for n = 2 and 10 for n = 3.
float CZL_TimedCameraSet::SumDurations(int n) const {
  float sum = 0.0f;
  for (int i = 0; i < n && i < m_Children.Count(); ++i) sum += set_variants_detail::DurationOf(m_Children[i]);
  return sum;
}

void CZL_TimedCameraSet::ChooseChildForTime() {
  m_fChildTime = 0.0f;
  const SZL_Params* record = GetTimedParams();
  const int count = m_Children.Count();
  if (record != nullptr && record->m_bRadomizeSequence) {
    Reseed();
    // The draw ignores the elapsed time and leaves it unchanged; the chosen child starts from 0.
    MakePending(static_cast<unsigned>(RandomIndex(m_iRandomState, count)));
    return;
  }
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float end = sum + set_variants_detail::DurationOf(m_Children[i]);
    // A boundary belongs to the earlier child. With durations 3, 5 and 2, an elapsed time of 3
    // gives child 0 at 3, and 4 gives child 1 at 1.
    if (end >= m_fElapsed) {
      MakePending(static_cast<unsigned>(i));
      m_fChildTime = m_fElapsed - sum;
      return;
    }
    sum = end;
  }
  // Past the end the pending index is the count, one beyond the last child, and the child time is
  // the excess over the total.
  MakePending(static_cast<unsigned>(count));
  m_fChildTime = m_fElapsed - sum;
}

void CZL_TimedCameraSet::Activate(SZL_CameraData& context) {
  m_fElapsed = 0.0f;
  m_fChildTime = 0.0f;
  CZL_CameraSet::Activate(context);
  const SZL_Params* record = GetTimedParams();
  if (record != nullptr && record->m_bStartWithRandomCamera && m_Children.Count() > 0) {
    Reseed();
    const int start = RandomIndex(m_iRandomState, m_Children.Count());
    MakePending(static_cast<unsigned>(start));
    // The sequence starts where the random child starts, so the time line keeps it.
    m_fElapsed = SumDurations(start);
  }
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->AssignNode(m_pEndEvent, record != nullptr && !record->m_sEndEventName.IsEmpty()
                                          ? record->m_sEndEventName.c_str()
                                          : nullptr);
  }
  // With both random options set, the child drawn above stands; choosing again would make a second
  // draw.
  if (record == nullptr || !record->m_bRadomizeSequence || !record->m_bStartWithRandomCamera) ChooseChildForTime();
}

void CZL_TimedCameraSet::Deactivate(SZL_CameraData& context) {
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->AssignNode(m_pEndEvent, nullptr);
  CZL_CameraSet::Deactivate(context);
}

void CZL_TimedCameraSet::Update(SZL_CameraData& context) {
  const int count = m_Children.Count();
  // The bound of count + 1 turns ends the search even if no choice fits, as can happen with random
  // draws among children of no length.
  for (int i = 0; i <= count; ++i) {
    CZL_Camera* child = GetChild(m_uiPending);
    if (child == nullptr) break;
    auto* timed = dynamic_cast<ITimedCamera*>(child);
    const float duration = timed != nullptr ? timed->GetDuration() : 0.0f;
    if (timed != nullptr) timed->SetTime(m_fChildTime, duration);
    // While held, a child stays on however far its time has run.
    if ((m_fChildTime >= 0.0f && m_fChildTime <= duration) || m_bHold) break;
    ChooseChildForTime();
  }
  CZL_CameraSet::Update(context);
  // The clocks move after the base update, so a frame shows the time from before its own step. A
  // stopped set still updates its child.
  if (!m_bRunning) return;
  const SZL_Params* record = GetTimedParams();
  const bool realTime = record == nullptr || record->m_bRealTime;
  const float step = realTime ? context.m_fRealTimeStep : context.m_fTimeStep;
  // Both clocks take the same step, which keeps the child time equal to the elapsed time less the
  // child's start.
  m_fElapsed += step;
  m_fChildTime += step;
  const float total = SumDurations(count);
  if (record != nullptr && record->m_bRepeat) {
    // The lower limit keeps fmod from dividing by a total of zero, which would give NaN.
    if (total >= 1e-5f && (m_fElapsed < 0.0f || m_fElapsed > total)) {
      // One modulo in place of whole-total steps: a huge elapsed time would never come down by
      // additions in floats.
      float wrapped = std::fmod(m_fElapsed, total);
      // fmod keeps the sign of its first argument: -1 with a total of 10 stays -1 and becomes 9
      // here.
      if (wrapped < 0.0f) wrapped += total;
      // An elapsed 20 with a total of 10 leaves 0, which is turned into 10: the end of the
      // sequence, not its beginning.
      if (wrapped == 0.0f && m_fElapsed > total) wrapped = total;  // lowered to at most the total
      // Written as a negated range so that NaN, which fails every comparison, is caught too; an
      // infinite elapsed time gets here that way.
      if (!(wrapped >= 0.0f && wrapped <= total)) wrapped = 0.0f;
      m_fElapsed = wrapped;
      ChooseChildForTime();
    }
  } else if (m_fElapsed > total) {
    ++m_iEndEvents;
    if (m_pEndEvent != nullptr && record != nullptr) {
      // Raised on every frame from the end on, until whoever waits for it takes the set off screen.
      CameraLibLog().Info("timed cameras: the set has played its %.1f s and raises \"%s\"", total,
                          record->m_sEndEventName.c_str());
      if (EventRegistry* registry = EventRegistry::GetInstance()) {
        registry->RaiseEvent(record->m_sEndEventName.c_str(), nullptr, nullptr);
      }
    }
    // Rests exactly on the total, so the next forward step passes it again; this is how the end
    // branch repeats, counter included.
    m_fElapsed = total < 0.0f ? 0.0f : total;
  } else if (m_fElapsed < 0.0f) {
    m_fElapsed = 0.0f;
  }
}

void CZL_TimedCameraSet::SetTime(float t) {
  if (GetCurrentChild() == nullptr) return;
  const SZL_Params* record = GetTimedParams();
  const float total = SumDurations(m_Children.Count());
  if (record != nullptr && record->m_bRepeat) {
    if (total > 0.0f && (t < 0.0f || t > total)) {
      float wrapped = std::fmod(t, total);
      if (wrapped < 0.0f) wrapped += total;
      if (wrapped == 0.0f && t > total) wrapped = total;
      t = wrapped;
    }
  } else {
    t = t < 0.0f ? 0.0f : (t > total ? total : t);
  }
  // NaN slips through the comparisons above, and fmod of an infinite time gives NaN; both start
  // from 0.
  if (!std::isfinite(t)) t = 0.0f;
  m_fElapsed = t;
  // Measured from the current child, so it may be negative or too long. With durations 3, 5 and 2,
  // child 1 and t = 9 give 6; the next Update sees that this exceeds 5 and moves on to child 2 at
  // 1.
  m_fChildTime = t - SumDurations(static_cast<int>(m_uiCurrent));
}

bool CZL_TimedCameraSet::QueryPosition(SZL_CameraData& context, KIV::GVector3& position, bool first) {
  const int count = m_Children.Count();
  if (count == 0) return CZL_Camera::QueryPosition(context, position, first);
  if (first) return m_Children[0]->QueryPosition(context, position, true);
  // Asks the child that follows the current one. With three children and current 2, next is 3: a
  // repeating set then asks child 0, any other falls back to the plain camera.
  const unsigned next = m_uiCurrent < static_cast<unsigned>(count) ? m_uiCurrent + 1u : 0u;
  if (next < static_cast<unsigned>(count)) return m_Children[static_cast<int>(next)]->QueryPosition(context, position, false);
  const SZL_Params* record = GetTimedParams();
  if (record != nullptr && record->m_bRepeat) return m_Children[0]->QueryPosition(context, position, false);
  return CZL_Camera::QueryPosition(context, position, false);
}

// ---- playlist set -------------------------------------------------------------------------------

void CZL_PlaylistSet::Activate(SZL_CameraData& context) {
  CZL_CameraSet::Activate(context);
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  // Comes after the base activation, so the default playlist is selected on top of whatever that
  // set up.
  if (record != nullptr && !record->m_sDefaultPlaylist.IsEmpty()) SelectCameraByPath(record->m_sDefaultPlaylist.c_str());
}

// ---- spline set ---------------------------------------------------------------------------------

CZL_SplineCameraSet::SZL_Params::SZL_Params() {
  std::snprintf(m_szAfxVirtualCameraName, sizeof(m_szAfxVirtualCameraName), "%s", "Track");
}

// A child that is not attached to the spline counts as starting at 0 and so sorts towards the
// front.
float CZL_SplineCameraSet::StartOf(int index) const {
  const auto* attached = dynamic_cast<const ISplineAttachedCamera*>(GetChild(static_cast<unsigned>(index)));
  return attached != nullptr ? attached->GetStartPosition() : 0.0f;
}

float CZL_SplineCameraSet::Length() const { return m_pSpline != nullptr ? m_pSpline->GetLength() : 0.0f; }

void CZL_SplineCameraSet::SortChildren() {
  // A stable exchange sort; the record's camera list follows when it matches the children.
  auto* record = dynamic_cast<SZL_Params*>(m_pParams);
  const int count = m_Children.Count();
  const bool records = record != nullptr && record->m_psCameras.Count() == count;
  for (int pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      // The strict comparison leaves children with equal starts in their order. Starts 30, 10, 20
      // are sorted after one pass, and the second pass swaps nothing and ends the sort.
      if (StartOf(i) > StartOf(i + 1)) {
        CZL_Camera* child = m_Children[i];
        m_Children[i] = m_Children[i + 1];
        m_Children[i + 1] = child;
        if (records) {
          CZL_Camera::SZL_Params* r = record->m_psCameras[i];
          record->m_psCameras[i] = record->m_psCameras[i + 1];
          record->m_psCameras[i + 1] = r;
        }
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

void CZL_SplineCameraSet::AttachBehaviours(CZL_CameraSet* root) {
  CZL_CameraSet::AttachBehaviours(root);
  CZL_CameraMng* manager = FindRootManager();
  m_pSpline = manager != nullptr ? manager->GetTrackSpline() : nullptr;
  const int count = m_Children.Count();
  // Has to come before the durations, which are differences between neighbours in sorted order.
  UpdateChildStarts();
  for (int i = 0; i < count; ++i) {
    auto* timed = dynamic_cast<ITimedCamera*>(m_Children[i]);
    if (timed == nullptr) continue;
    // The last child runs across the end of the lap to the first one's start. Starts 100, 400 and
    // 900 on 1000 m give 300, 500 and 1000 - 900 + 100 = 200.
    const float stretch = i + 1 < count ? StartOf(i + 1) - StartOf(i) : Length() - StartOf(i) + StartOf(0);
    timed->SetDuration(stretch);
  }
}

void CZL_SplineCameraSet::UpdateChildStarts() {
  if (m_pSpline != nullptr) {
    for (CZL_Camera* child : m_Children) {
      if (auto* attached = dynamic_cast<ISplineAttachedCamera*>(child)) attached->ComputeStartPosition(*m_pSpline);
    }
  }
  // Sorts even without a spline, using the starts the children already have. Durations are not
  // renewed here; Update works out the stretch itself.
  SortChildren();
}

bool CZL_SplineCameraSet::GetChildInterval(int index, const curvelib::AbstractParametricCurve<KIV::GVector3>& spline,
                                           bool closed, float& offset, float& length) const {
  const int count = m_Children.Count();
  if (index < 0 || index >= count) return false;
  const float a = StartOf(index);
  // The last child ends where the first begins, so b may lie before a. A single child gets its own
  // start as b and takes the wrapping branch below.
  const float b = StartOf(index + 1 < count ? index + 1 : 0);
  const float x = m_fParameter;
  if (b > a) {
    // Not clamped: a parameter outside the child's stretch gives a negative offset or one beyond
    // the length.
    offset = x - a;
    length = b - a;
    return true;
  }
  // The stretch runs across the end of the spline.
  const float total = spline.GetLength();
  length = (total - a) + b;
  if (closed) {
    // With a total of 1000, a 900 and b 100 the length is 200; x = 950 gives 50 and x = 50 gives
    // 150.
    offset = x < b ? (total - a) + x : x - a;
  } else {
    // On an open spline nothing continues across the end, so the offset snaps to the nearer edge:
    // in the same example x = 880 gives 0 and x = 120 gives 200.
    offset = std::fabs(x - b) > std::fabs(x - a) ? 0.0f : length;
  }
  return true;
}

int CZL_SplineCameraSet::FindChildAt(float parameter, int hint) const {
  const int count = m_Children.Count();
  if (count == 0) return -1;
  if (count == 1) return 0;
  // Starting from the child in use keeps the walk short, since the target usually is in the same
  // stretch or the next.
  int index = hint < 0 || hint >= count ? 0 : hint;
  // A NaN parameter lies in no stretch and would circle forever. After the limit the hint is
  // returned as it came in, which may be -1.
  for (int step = 0; step < 999; ++step) {
    const float start = StartOf(index);
    const bool last = index == count - 1;
    const float end = last ? StartOf(0) : StartOf(index + 1);
    // The last stretch wraps, so either side will do: with starts 100, 400 and 900, both 950 and
    // 50 belong to child 2.
    const bool inside = last ? (parameter >= start || parameter < end) : (parameter >= start && parameter < end);
    if (inside) return index;
    index = parameter < start ? (index == 0 ? count - 1 : index - 1) : (last ? 0 : index + 1);
  }
  return hint;
}

void CZL_SplineCameraSet::Update(SZL_CameraData& context) {
  const SZL_TargetFrame& frame = context.m_TargetFrame;
  m_fParameter = frame.m_fTrackDistance - frame.m_fTrackStartOffset;
  if (context.m_pTarget != nullptr) {
    const int count = m_Children.Count();
    if (count > 0 && frame.m_bHasTrackPosition) {
      int index = m_uiCurrent < static_cast<unsigned>(count) ? static_cast<int>(m_uiCurrent) : -1;
      // The kept child remains even when the target has left its stretch; if there is no valid
      // current child, the index stays -1.
      if (!m_bKeepCurrent) index = FindChildAt(m_fParameter, index);
      if (index < 0) {
        context.m_fTimedFraction = 0.0f;
      } else {
        // Compared with the pending child, not the current one, so a change is requested and
        // logged once even if the switch has not happened yet.
        const bool taken = static_cast<unsigned>(index) != m_uiPending;
        if (taken) MakePending(static_cast<unsigned>(index));
        const float length = Length();
        float position = m_fParameter - StartOf(index);
        // Start 900, length 1000 and parameter 50 give -850, which becomes 150.
        if (position < 0.0f) position += length;  // across the end of the closed track
        float stretch = index + 1 < count ? StartOf(index + 1) - StartOf(index) : length - StartOf(index) + StartOf(0);
        // Neighbours with the same start leave a stretch of 0; the full length takes its place.
        if (stretch == 0.0f) stretch = length;
        if (taken) {
          CameraLibLog().Info("SplineCameraSet: camera %d of %d takes the view at %.1f m of the lap, for %.1f m", index + 1,
                              count, m_fParameter, stretch);
        }
        // Holds the distance from the child's start in the spline's units, not a value from 0 to
        // 1.
        context.m_fTimedFraction = position;
        if (auto* timed = dynamic_cast<ITimedCamera*>(m_Children[index])) timed->SetTime(position, stretch);
      }
    } else if (count == 0) {
      const KIV::GMatrix& target = context.m_pTarget->GetMatrix(0);
      // The target's position is read from the fourth row of its matrix.
      const KIV::GVector3 position{target.m[3][0], target.m[3][1], target.m[3][2]};
      // With no children the view still shows the target, from 4 units off on each axis, about 6.9
      // away.
      context.m_vPosition = {position.x + 4.0f, position.y + 4.0f, position.z + 4.0f};
      context.m_vInterest = position;
    }
  }
  // Runs last, so the base set works with the child and the position chosen above.
  CZL_CameraSet::Update(context);
}

// ---- records ------------------------------------------------------------------------------------

const CObjectId& CZL_TimedCameraSet::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::TimedCameraSet);
}
const CObjectId& CZL_PlaylistSet::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::PlaylistSet); }
const CObjectId& CZL_SplineCameraSet::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::SplineCameraSet);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_TimedCameraSet::SZL_Params::GetMetadata() {
  using P = CZL_TimedCameraSet::SZL_Params;
  // Static because the class information keeps its address, so it has to outlive this call.
  static const RecordInstancer<P> s_instancer;
  // Asking for the base record's metadata here has it described first, whatever order the source
  // files are initialised in.
  ClassInfo info{"cameralib::CZL_TimedCameraSetSZL_Params", CZL_CameraSet::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::TimedCameraSet).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 4>(info, [](ClassProperties& p) {
    p.Add<GBool>("m_bStartWithRandomCamera", offsetof(P, m_bStartWithRandomCamera), sizeof(GBool));
    p.Add<GBool>("m_bRadomizeSequence", offsetof(P, m_bRadomizeSequence), sizeof(GBool));
    p.Add<GBool>("m_bRepeat", offsetof(P, m_bRepeat), sizeof(GBool));
    p.Add<GBool>("m_bRealTime", offsetof(P, m_bRealTime), sizeof(GBool));
  });
}

KIV::Metadata::Class* CZL_PlaylistSet::SZL_Params::GetMetadata() {
  using P = CZL_PlaylistSet::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_PlaylistSetSZL_Params", CZL_CameraSet::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::PlaylistSet).ToUInt64(), nullptr, &s_instancer};
  // The template number is the count of Add calls, here and in the other two descriptions.
  return DescribeClass<P, 1>(info, [](ClassProperties& p) {
    p.Add<GString>("m_sDefaultPlaylist", offsetof(P, m_sDefaultPlaylist), sizeof(GString));
  });
}

KIV::Metadata::Class* CZL_SplineCameraSet::SZL_Params::GetMetadata() {
  using P = CZL_SplineCameraSet::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  // Described under a short name without the record suffix the other two carry; code that looks
  // the class up by name must use this one.
  ClassInfo info{"SplineCameraSet", CZL_CameraSet::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::SplineCameraSet).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) {
    p.Add<GBool>("m_bUselessBoolean", offsetof(P, m_bUselessBoolean), sizeof(GBool));
  });
}

#pragma GCC diagnostic pop

}  // namespace cameralib

// Initialising these pointers builds the record descriptions during static initialisation.
KIV::Metadata::Class* g_pTimedCameraSetRecordMetadata = cameralib::CZL_TimedCameraSet::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pPlaylistSetRecordMetadata = cameralib::CZL_PlaylistSet::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pSplineCameraSetRecordMetadata = cameralib::CZL_SplineCameraSet::SZL_Params::GetMetadata();
// Ties each set's type id to its creator, the same id its record returns from GetClassID; the two
// must stay in step for a record to get its own set.
const bool g_bCameraSetVariantsRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::TimedCameraSet),
                                         &CreateWithAllocator<CZL_Camera, CZL_TimedCameraSet>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::PlaylistSet),
                                         &CreateWithAllocator<CZL_Camera, CZL_PlaylistSet>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::SplineCameraSet),
                                         &CreateWithAllocator<CZL_Camera, CZL_SplineCameraSet>);
  return true;
}();
