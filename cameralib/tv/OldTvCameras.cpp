/*
 * Reads TV cameras from an XML camera file and shows the one that belongs to the rider's current
 * stretch of the track. LoadFromXml opens the document and has ReadXml build one record per CAMERA
 * element, with key frames placed by spline position and optional behaviours. At run time the set
 * compares the target frame's camera index with the ids of its children and requests a switch
 * before its base update. The chosen camera then interpolates its key frames at the rider's track
 * distance, or uses that distance to drive a recorded track. Key frame positions normally fall
 * along the stretch, and a rise between them marks the crossing of the spline's start.
 */
#include "cameralib/tv/OldTvCameras.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/XmlLookup.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "xmllib/ZL_XmlDoc.h"

namespace cameralib {

namespace old_tv_detail {

using KeyFrame = CZL_OldTvCamera::SZL_Params::SZL_KeyFrame;

// The element's text (its first child's) as narrow ASCII ("" without text).
std::string TextOf(CZL_XmlElement* element) {
  std::string text;
  if (element == nullptr) return text;
  const char16_t* wide = element->GetStringW();
  if (wide == nullptr) return text;
  // Each UTF-16 unit beyond ASCII becomes one question mark, so the text keeps its length but not
  // its characters.
  for (const char16_t* c = wide; *c != 0; ++c) text.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return text;
}

// The text of the named child; false when there is no such child.
bool ChildText(CZL_XmlElement* element, const char16_t* name, std::string& out) {
  CZL_XmlElement* child = FindXmlChildByName(element, name);
  if (child == nullptr) return false;
  out = TextOf(child);
  return true;
}

// On failure the output keeps its value, so callers set their default first and may ignore the
// result. Only the start of the text has to be a number: "12 m" reads as 12. The finite test is
// needed because %f also accepts "inf" and "nan".
bool ChildFloat(CZL_XmlElement* element, const char16_t* name, float& out) {
  std::string text;
  if (!ChildText(element, name, text)) return false;
  float value = 0.0f;
  if (std::sscanf(text.c_str(), "%f", &value) != 1 || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// Follows the same rule as ChildFloat; "2.5" reads as 2, because %d stops at the point.
bool ChildInt(CZL_XmlElement* element, const char16_t* name, int& out) {
  std::string text;
  if (!ChildText(element, name, text)) return false;
  int value = 0;
  if (std::sscanf(text.c_str(), "%d", &value) != 1) return false;
  out = value;
  return true;
}

// The three numbers go into locals first, so a text with only two of them leaves the output whole.
// The spaces in the format match any amount of white space, including none: "1,2,3" and "1 , 2 ,
// 3" read alike.
bool ChildVector(CZL_XmlElement* element, const char16_t* name, KIV::GVector3& out) {
  std::string text;
  if (!ChildText(element, name, text)) return false;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (std::sscanf(text.c_str(), "%f , %f , %f", &x, &y, &z) != 3) return false;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
  out = {x, y, z};
  return true;
}

// Folds only A to Z, so the result does not depend on the locale.
bool SameAscii(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  // Both strings must end together; otherwise "tru" would equal "true".
  return i == a.size() && b[i] == 0;
}

bool IsNamed(CZL_XmlElement* element, const char* name) {
  // Text and comment nodes are siblings of the elements in a child list and are turned away here.
  if (element == nullptr || !element->IsElement()) return false;
  const char16_t* wide = element->GetNameW();
  if (wide == nullptr) return false;
  std::string narrow;
  for (const char16_t* c = wide; *c != 0; ++c) narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return SameAscii(narrow, name);
}

// Callers rely on this class check before they static_cast a record to the old TV type.
bool IsOldTvRecord(const CZL_Camera::SZL_Params* record) {
  return record != nullptr && record->GetClassID() == GetCameraTypeId(ECameraType::OldTvCamera);
}

KIV::GVector3 Lerp(const KIV::GVector3& a, const KIV::GVector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// NaN passes through unchanged, so the callers replace non-finite values before they clamp.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace old_tv_detail

// ---- the camera's key frames ----

float CZL_OldTvCamera::GetProgress(float a, float length, bool clamp) const {
  // Gives the share of the stretch already covered, with distances falling from the first key
  // frame to the last. From 500 to 300, a distance of 450 gives (500 - 450) / 200 = 0.25.
  const SZL_Params* record = TvParams();
  if (record == nullptr) return 0.0f;
  const unsigned n = record->m_uiFramesCount < kMaxKeyFrames ? record->m_uiFramesCount : kMaxKeyFrames;
  if (n == 0) return 0.0f;
  float first = record->m_aoKeyFrames[0].m_fSplinePos;
  const float last = record->m_aoKeyFrames[n - 1].m_fSplinePos;
  if (last > first) {  // the stretch runs across the start of the spline
    // A stretch from 100 down across 0 to 900 on a 1000 m spline is measured from 1100 to 900. A
    // rider at 50 is moved to 1050 and gets 0.25; one at 950 stays and gets 0.75. The second test
    // limits the move to distances of at most half a length.
    if (last > a && a + length <= 1.5f * length) a += length;
    first += length;
  }
  if (first == last) return 0.0f;
  // A negative distance counts back from the end of the spline: on 1000 m, -550 is treated as 450.
  float result = a < 0.0f ? (first - a - length) / (first - last) : (first - a) / (first - last);
  if (!std::isfinite(result)) result = 0.0f;
  return clamp ? old_tv_detail::Clamp01(result) : result;
}

// Returns the index of the key frame that starts the rider's pair, and the place within the pair
// through factor. Without a record or key frames it returns -1 and leaves out and factor
// untouched.
int CZL_OldTvCamera::InterpolateKeyFrames(SZL_Params::SZL_KeyFrame& out, float a, float length, bool clamp,
                                          float* factor) const {
  const SZL_Params* record = TvParams();
  if (record == nullptr) return -1;
  // A count beyond the array would read past the key frames.
  const int n = static_cast<int>(record->m_uiFramesCount < kMaxKeyFrames ? record->m_uiFramesCount : kMaxKeyFrames);
  if (n == 0) return -1;
  const SZL_Params::SZL_KeyFrame* frames = record->m_aoKeyFrames;
  const float first = frames[0].m_fSplinePos;
  const float last = frames[n - 1].m_fSplinePos;
  // The search needs distances that fall steadily, so on a stretch across the start everything
  // below the last key frame is raised by one length. With frames at 100, 950 and 900 on 1000 m, a
  // rider at 20 counts as 1020 and the first frame as 1100, which selects pair 0.
  const float h = last > first && last > a ? a + length : a;
  auto adjusted = [last, length](float x) { return last > x ? x + length : x; };
  int i = 0;
  while (i < n - 1 && h < adjusted(frames[i + 1].m_fSplinePos)) ++i;
  // At or past the last key frame there is no pair left to blend, so that frame is copied whole. A
  // record with a single key frame ends up here too.
  if (i >= n - 1) {
    out = frames[n - 1];
    if (factor != nullptr) *factor = 0.0f;
    return i;
  }
  float A = frames[i].m_fSplinePos;
  const float B = frames[i + 1].m_fSplinePos;
  if (B > A) {  // this pair runs across the start of the spline
    // Only the pair that crosses the start is shifted. For the pair 100 to 950 and a rider at 20,
    // this gives (1100 - 1020) / (1100 - 950), about 0.53.
    if (a < B && a + length <= 1.5f * length) a += length;
    A += length;
  }
  float d = 0.0f;
  if (A != B) d = a < 0.0f ? (A - a - length) / (A - B) : (A - a) / (A - B);
  if (!std::isfinite(d)) d = 0.0f;
  if (clamp) d = old_tv_detail::Clamp01(d);
  float position = A + (B - A) * d;
  // Brings a shifted position back onto the spline: 1020 on 1000 m becomes 20 again.
  if (position > length) position -= length;
  out.m_fSplinePos = position;
  out.m_vPosition = old_tv_detail::Lerp(frames[i].m_vPosition, frames[i + 1].m_vPosition, d);
  out.m_fRadFocal = frames[i].m_fRadFocal + (frames[i + 1].m_fRadFocal - frames[i].m_fRadFocal) * d;
  out.m_fRoll = frames[i].m_fRoll + (frames[i + 1].m_fRoll - frames[i].m_fRoll) * d;
  if (factor != nullptr) *factor = d;
  return i;
}

// Measures the straight line between the first and last camera positions; key frames in between do
// not count. Fewer than two frames give 0.
float CZL_OldTvCamera::GetKeyFrameSpan() const {
  const SZL_Params* record = TvParams();
  if (record == nullptr) return 0.0f;
  const unsigned n = record->m_uiFramesCount < kMaxKeyFrames ? record->m_uiFramesCount : kMaxKeyFrames;
  if (n < 2) return 0.0f;
  const KIV::GVector3& a = record->m_aoKeyFrames[0].m_vPosition;
  const KIV::GVector3& b = record->m_aoKeyFrames[n - 1].m_vPosition;
  return KIV::GVector3{b.x - a.x, b.y - a.y, b.z - a.z}.Length();
}

// ---- the camera ----

void CZL_OldTvCamera::StartTrack() {
  const SZL_Params* record = TvParams();
  if (record == nullptr || record->m_sTrackFileName.IsEmpty()) return;
  // The controller is given only the hash of the file name, so the registry must hold the track
  // and the controller must know the registry by the time it plays.
  m_Controller.SelectTrack(KIV::Hash64(record->m_sTrackFileName.c_str()));
  m_Controller.Play();
}

void CZL_OldTvCamera::ReloadBehaviours() {
  // The track is started again after the base reload, but without the controller's Reset that
  // Activate performs.
  CZL_Camera::ReloadBehaviours();
  StartTrack();
}

void CZL_OldTvCamera::SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) {
  CZL_Camera::SetManager(manager, parent);
  // The track is loaded at set-up, so that it is in the registry when the camera first shows.
  const SZL_Params* record = TvParams();
  if (manager != nullptr && record != nullptr && !record->m_sTrackFileName.IsEmpty()) {
    manager->GetCameraData().m_TrackRegistry.FindOrLoad(record->m_sTrackFileName.c_str());
  }
}

void CZL_OldTvCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  // Set before StartTrack, which selects the track by hash alone.
  m_Controller.SetRegistry(&context.m_TrackRegistry);
  const SZL_Params* record = TvParams();
  const bool hasTrack = record != nullptr && !record->m_sTrackFileName.IsEmpty();
  if (hasTrack) {
    // Every activation plays the track from its start.
    m_Controller.Reset();
    StartTrack();
  }
  // Collisions and smoothing belong to the replayed track's free path only.
  static const ECameraType kTrackOnly[] = {ECameraType::BellEdgeEllipseCollision, ECameraType::BehavSmorzer,
                                           ECameraType::BehavShake, ECameraType::BehavCollision};
  for (CZL_Behaviour* behaviour : m_Behaviours) {
    const CZL_Behaviour::SZL_Params* params = behaviour->GetParams();
    if (params == nullptr) continue;
    for (ECameraType type : kTrackOnly) {
      // Sets the state both ways: these four kinds are switched on with a track and off without
      // one. Other behaviours keep the state they have.
      if (params->GetClassID() == GetCameraTypeId(type)) behaviour->SetActive(hasTrack);
    }
  }
  // Update uses this to turn off the motion blur's target mode. A record with fewer than two key
  // frames has span 0 and counts as short.
  m_bShortStretch = GetKeyFrameSpan() < 30.0f;
}

void CZL_OldTvCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const SZL_Params* record = TvParams();
  const SZL_TargetFrame& frame = context.m_TargetFrame;
  // A camera whose id is not the rider's current index adds nothing beyond the base update. The
  // count test also guarantees that the interpolation below fills k.
  if (record == nullptr || record->m_uiFramesCount == 0 || record->m_iId != frame.m_iTvCameraIndex) return;
  SZL_Params::SZL_KeyFrame k;
  InterpolateKeyFrames(k, frame.m_fTrackDistance, frame.m_fTrackLength, true, nullptr);
  if (!record->m_sTrackFileName.IsEmpty()) {
    // The track plays from its start to its end while the rider crosses the stretch.
    m_Controller.Update(context, GetStretchFraction(frame.m_fTrackDistance, frame.m_fTrackLength, true));
    // With a recorded track, the position, focal and roll of the key frames are not applied; they
    // only define the stretch.
    return;
  }
  context.SetPosition(k.m_vPosition);
  if (record->m_bIgnoreTarget) {
    KIV::GMatrix rotation;
    EulerToMatrix(rotation, record->m_vRotation.y, record->m_vRotation.x, record->m_vRotation.z);
    // The interest lies one unit from the eye along the rotation's third row, so only the
    // direction matters.
    context.m_vInterest = {k.m_vPosition.x + rotation.m[2][0], k.m_vPosition.y + rotation.m[2][1],
                           k.m_vPosition.z + rotation.m[2][2]};
    context.m_bTargetIgnored = true;
  } else {
    // 0.6 m above and 1.5 m ahead of the rider.
    const KIV::GMatrix& m = frame.m_Matrix;
    // Rows 1, 2 and 3 of the matrix are up, ahead and position, so the point turns with the rider
    // when the bike leans or pitches.
    context.m_vInterest = {0.6f * m.m[1][0] + 1.5f * m.m[2][0] + m.m[3][0],
                           0.6f * m.m[1][1] + 1.5f * m.m[2][1] + m.m[3][1],
                           0.6f * m.m[1][2] + 1.5f * m.m[2][2] + m.m[3][2]};
  }
  // A focal of zero or less leaves both the field of view and the near plane as the base update
  // set them.
  if (k.m_fRadFocal > 0.0f) {
    context.m_fFov = k.m_fRadFocal;
    const float degrees = k.m_fRadFocal * 57.2957763671875f;
    // The near plane moves out as the view narrows: 30 degrees gives about 1.08. At 65 degrees the
    // quotient is exactly 0.5, so there is no jump between the two cases.
    context.m_fNear = degrees < 65.0f ? 32.5f / degrees : 0.5f;
  }
  // Roll is stored in degrees, unlike the focal, which is already in radians.
  context.SetRoll(k.m_fRoll * 0.017453292f);
  // This only clears the flag; on longer stretches the value in the context stays.
  if (m_bShortStretch) context.m_AfterEffects.MotionBlur.TargetModeSpeed = false;
}

// The caller owns the returned record. Null means that the allocation failed; missing or
// unreadable elements just leave defaults, and a null element yields a record made of defaults.
CZL_OldTvCamera::SZL_Params* CZL_OldTvCamera::ReadXml(CZL_XmlElement* element, unsigned version) {
  using namespace old_tv_detail;
  auto* record = MemNew<SZL_Params>();
  if (record == nullptr) return nullptr;
  // Stays -1 when the attribute is missing or not a number; the set never switches to such a
  // camera, since it looks only for indices from 0 up.
  int index = -1;
  if (element != nullptr) {
    if (const char16_t* text = element->GetAttributeW(u"index")) {
      std::string narrow;
      for (const char16_t* c = text; *c != 0; ++c) narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
      std::sscanf(narrow.c_str(), "%d", &index);
    }
  }
  record->m_iId = index;
  record->m_uiFramesCount = 1;
  // Frame 0 is filled before the key frame nodes are read, because vPosition goes into it and
  // later frames are offset from it. Its default focal is 60 degrees.
  KeyFrame& first = record->m_aoKeyFrames[0];
  first.m_fSplinePos = 0.0f;
  first.m_fRadFocal = 1.0471976f;

  std::string text;
  if (ChildText(element, u"szName", text)) {
    if (text.size() > 511) text.resize(511);
    record->SetNameId(text.c_str());
  }
  if (ChildText(element, u"VcrTrackFileName", text)) record->m_sTrackFileName = text.c_str();
  ChildVector(element, u"vPosition", first.m_vPosition);
  // Equal defaults mean that a file without both positions has no stretch to divide by further
  // down.
  float start = -1.0f;
  float stop = -1.0f;
  ChildFloat(element, u"fStartPos", start);
  ChildFloat(element, u"fStopPos", stop);
  // Newer files spell the flag as text, and anything but "true" clears it. Older ones carry a
  // number, where 0 means that the target is ignored.
  if (version > 1) {
    if (ChildText(element, u"bIgnoreTarget", text)) record->m_bIgnoreTarget = SameAscii(text, "true");
  } else {
    int type = 0;
    if (ChildInt(element, u"dwType", type)) record->m_bIgnoreTarget = type == 0;
  }
  ChildVector(element, u"vRotation", record->m_vRotation);

  int read = 0;
  CZL_XmlElement* external = FindXmlChildByName(element, u"ExternalBehaviour");
  // The lookup accepts a null parent, so a missing ExternalBehaviour simply finds no ModeTV.
  if (CZL_XmlElement* tv = FindXmlChildByName(external, u"ModeTV")) {
    KIV::GVector3 offset;
    ChildVector(tv, u"vPosOffset", offset);
    for (CZL_XmlElement* node = tv->GetFirstChild(); node != nullptr && read < kMaxKeyFrames; node = node->GetNext()) {
      if (!IsNamed(node, "vKFFocalNode")) continue;
      float focal = 0.0f, s = 0.0f, roll = 0.0f;
      const int got = std::sscanf(TextOf(node).c_str(), "%f , %f , %f", &focal, &s, &roll);
      // Roll may be left out, but focal and position may not. A rejected node takes no slot, so
      // the accepted frames stay contiguous.
      if (got < 2 || !std::isfinite(focal) || !std::isfinite(s) || !std::isfinite(roll)) continue;
      if (got == 2) roll = 0.0f;
      KeyFrame& key = record->m_aoKeyFrames[read];
      key.m_fRadFocal = focal;
      key.m_fRoll = roll;
      key.m_fSplinePos = s;
      key.m_fSplinePoint = {};
      // The first node keeps the position read from vPosition; only later frames are moved along
      // the offset.
      if (read > 0) {
        // Version 1 and older multiply the offset by the position itself. Newer files use the
        // share of the stretch: with start 200, stop 100 and s 150, w is -50 / -100 = 0.5, half
        // the offset. For a stretch of 0.001 or less, w remains the plain difference.
        float w = version <= 1 ? s : s - start;
        if (version > 1 && std::fabs(stop - start) > 0.001f) w /= stop - start;
        key.m_vPosition = {first.m_vPosition.x + offset.x * w, first.m_vPosition.y + offset.y * w,
                           first.m_vPosition.z + offset.z * w};
      }
      ++read;
    }
  }
  if (CZL_XmlElement* vibration = FindXmlChildByName(external, u"Vibration")) {
    if (auto* behaviour = MemNew<CZL_BehavVibration::SZL_Params>()) {
      ChildVector(vibration, u"vSpring0", behaviour->vSpring[0]);
      ChildVector(vibration, u"vSpring1", behaviour->vSpring[1]);
      ChildFloat(vibration, u"fMaxVibTime", behaviour->fMaxVibTime);
      ChildFloat(vibration, u"fDelayBeforeStart", behaviour->fDelayBeforeStart);
      // The list takes ownership only when PushBack succeeds; otherwise the record has to be freed
      // here. The two blocks below follow the same rule.
      if (!record->m_oBehaviours.PushBack(behaviour)) MemDelete(behaviour);
    }
  }
  if (CZL_XmlElement* anticipation = FindXmlChildByName(external, u"Anticipation")) {
    if (auto* behaviour = MemNew<CZL_BehavAnticipation::SZL_Params>()) {
      ChildFloat(anticipation, u"fMultInit", behaviour->m_fMultInit);
      ChildFloat(anticipation, u"fMultMax", behaviour->m_fMultMax);
      if (!record->m_oBehaviours.PushBack(behaviour)) MemDelete(behaviour);
    }
  }
  if (CZL_XmlElement* noise = FindXmlChildByName(external, u"TargetNoise")) {
    if (auto* behaviour = MemNew<CZL_BehavTargetNoise::SZL_Params>()) {
      ChildFloat(noise, u"fNoiseDeltaTime", behaviour->m_fNoiseDeltaTime);
      ChildFloat(noise, u"fAmplitudeBase", behaviour->m_fAmplitudeBase);
      ChildFloat(noise, u"fFrequencyBase", behaviour->m_fFrequencyBase);
      ChildFloat(noise, u"fAmplitudeRange", behaviour->m_fAmplitudeRange);
      ChildFloat(noise, u"fFrequencyRange", behaviour->m_fFrequencyRange);
      ChildFloat(noise, u"fFriction", behaviour->m_fFriction);
      if (!record->m_oBehaviours.PushBack(behaviour)) MemDelete(behaviour);
    }
  }
  std::snprintf(record->m_szAfxVirtualCameraName, sizeof(record->m_szAfxVirtualCameraName), "%s", "Track");
  // With no node or just one, frame 0 is doubled and the pair is placed at 0 and 1, replacing any
  // position that was read. Both frames are equal, so interpolation gives the same view
  // everywhere.
  if (read > 1) {
    record->m_uiFramesCount = static_cast<unsigned>(read);
  } else {
    record->m_uiFramesCount = 2;
    record->m_aoKeyFrames[1] = record->m_aoKeyFrames[0];
    record->m_aoKeyFrames[0].m_fSplinePos = 0.0f;
    record->m_aoKeyFrames[1].m_fSplinePos = 1.0f;
  }
  return record;
}

// ---- the set ----

CZL_OldTvCameraSet::SZL_Params::SZL_Params() { m_szDescription = CObjectId("CAMERA_TV"); }

// Once the document is open, every way out closes it. The name is set even when loading fails, and
// a group without any CAMERA still counts as success.
bool CZL_OldTvCameraSet::SZL_Params::LoadFromXml(const char* path, const CObjectId& nameId) {
  using namespace old_tv_detail;
  m_szCameraName = nameId;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return false;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return false;
  CZL_XmlElement* root = manager->ReadOrWrite(doc, false) ? doc->GetRoot() : nullptr;
  if (root == nullptr) {
    manager->Close(doc);
    return false;
  }
  int version = 0;
  ChildInt(root, u"Version", version);
  // A missing, unreadable or negative version becomes 0, which ReadXml treats as the old format.
  m_uiVersion = version > 0 ? static_cast<unsigned>(version) : 0u;
  CZL_XmlElement* group = FindXmlChildByName(root, u"DEFAULT_GROUP");
  if (group == nullptr) {
    manager->Close(doc);
    return false;
  }
  // Counted in a pass of its own, so that room for all the cameras is reserved once before any is
  // added.
  unsigned count = 0;
  for (CZL_XmlElement* child = group->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (IsNamed(child, "CAMERA")) ++count;
  }
  ReserveCameras(count);
  for (CZL_XmlElement* child = group->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!IsNamed(child, "CAMERA")) continue;
    CZL_OldTvCamera::SZL_Params* camera = CZL_OldTvCamera::ReadXml(child, m_uiVersion);
    // A record that the set does not accept is still owned here and is freed; loading goes on with
    // the next element.
    if (camera != nullptr && !AddCamera(camera)) MemDelete(camera);
  }
  manager->Close(doc);
  return true;
}

void CZL_OldTvCameraSet::Update(SZL_CameraData& context) {
  const int index = context.m_TargetFrame.m_iTvCameraIndex;
  // A negative index means no TV camera for the rider's place; the base update is skipped too, so
  // the current child is not updated.
  if (index < 0) return;
  CZL_Camera* current = GetCurrentChild();
  const auto* currentRecord =
      current != nullptr && old_tv_detail::IsOldTvRecord(current->GetParams())
          ? static_cast<const CZL_OldTvCamera::SZL_Params*>(current->GetParams())
          : nullptr;
  // Stays -1 when there is no current child or it is of another class, and then no switch is
  // requested here.
  const int shown = currentRecord != nullptr ? currentRecord->m_iId : -1;
  if (shown >= 0 && shown != index) {
    for (CZL_Camera* child : m_Children) {
      const CZL_Camera::SZL_Params* record = child->GetParams();
      if (old_tv_detail::IsOldTvRecord(record) && static_cast<const CZL_OldTvCamera::SZL_Params*>(record)->m_iId == index) {
        // Requested before the base update so that it can act on the switch in the same call. With
        // duplicate ids the first child wins; without a match the current camera stays.
        SetNextCamera(child);
        break;
      }
    }
  }
  CZL_CameraSet::Update(context);
}

// ---- records ----

const CObjectId& CZL_OldTvCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::OldTvCamera); }
const CObjectId& CZL_OldTvCameraSet::SZL_Params::GetClassID() const { return TypeIdOfTvCameraSet(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_OldTvCamera::SZL_Params::GetMetadata() {
  using P = CZL_OldTvCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_OldTvCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::OldTvCamera).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 5>(info, [](ClassProperties& p) {
    p.Add<GInt>("m_iId", ZL_MEMBER(P, m_iId));
    // The count comes from data and may exceed the array, which is why each key frame method caps
    // it at kMaxKeyFrames.
    p.Add<GInt>("m_uiFramesCount", ZL_MEMBER(P, m_uiFramesCount));
    // Offset and size cover the whole array, not a single key frame.
    p.Add<SZL_KeyFrame>("m_aoKeyFrames", ZL_MEMBER(P, m_aoKeyFrames));
    p.Add<GBool>("m_bIgnoreTarget", ZL_MEMBER(P, m_bIgnoreTarget));
    p.Add<GVector3>("m_vRotation", ZL_MEMBER(P, m_vRotation));
  });
}

KIV::Metadata::Class* CZL_OldTvCameraSet::SZL_Params::GetMetadata() {
  using P = CZL_OldTvCameraSet::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_OldTvCameraSetSZL_Params", CZL_CameraSet::SZL_Params::GetMetadata(),
                 TypeIdOfTvCameraSet().ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) { p.Add<GInt>("m_uiVersion", ZL_MEMBER(P, m_uiVersion)); });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib

// Every record's class exists before the first camera file is read; the factory makes both kinds.
KIV::Metadata::Class* g_pOldTvCameraRecordMetadata = cameralib::CZL_OldTvCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pOldTvCameraSetRecordMetadata = cameralib::CZL_OldTvCameraSet::SZL_Params::GetMetadata();
// Runs during static initialisation; the set is registered under the TV set's type id, the same
// one its record returns.
const bool g_bOldTvCamerasRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::OldTvCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_OldTvCamera>);
  CZL_CameraFactory::RegisterLibraryType(TypeIdOfTvCameraSet(), &CreateWithAllocator<CZL_Camera, CZL_OldTvCameraSet>);
  return true;
}();
