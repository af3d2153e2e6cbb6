/*
 * Decides where the listener's ear sits and which way it faces, from a camera record and tunable
 * offsets. Update reads the record and, by view code, places the ear on the vehicle or on the line
 * from the vehicle to the camera. BuildFrame then turns that pose into a matrix, and ApplyToEngine
 * copies the pose to the audio device, so both need Update to have run on a filled record. The
 * preset loader changes the offsets and switches that the next Update uses.
 */
#include "sound/game/RaceSoundListener.h"

#include <cmath>
#include <cstdio>

#include "kiv/audio/AudioDevice.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/SoundXml.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr const char* kListenerPresetLabel = "RaceSoundListener::LoadRaceSoundListenerPreset";

KIV::GVector3 ListenerPlus(const KIV::GVector3& a, const KIV::GVector3& b, float scale) {
  return {a.x + b.x * scale, a.y + b.y * scale, a.z + b.z * scale};
}

KIV::GVector3 ListenerMinus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

KIV::GVector3 ListenerNegated(const KIV::GVector3& v) { return {-v.x, -v.y, -v.z}; }

void ListenerCopyInto(float* out, const KIV::GVector3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The rigid inverse of a frame: the 3x3 part transposed, the translation rotated by it and negated.
KIV::GMatrix ListenerRigidInverse(const KIV::GMatrix& frame) {
  // Transposing inverts the rotation only when the three rows are perpendicular and of unit
  // length. The translation loop reads the transposed part, so that has to be filled first. An
  // unrotated frame at (5, 0, 0) gives a translation of (-5, 0, 0).
  KIV::GMatrix inverse = KIV::GMatrix::IDENTITY;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = frame.m[c][r];
  for (int c = 0; c < 3; ++c) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) sum += frame.m[3][k] * inverse.m[k][c];
    inverse.m[3][c] = -sum;
  }
  return inverse;
}

}  // namespace

RaceSoundListener::RaceSoundListener() = default;

// Settings are changed only after the document has opened and parsed, so a failed load keeps the
// previous values. A tag absent from the file also leaves its setting alone.
bool RaceSoundListener::LoadRaceSoundListenerPreset(const char* fileName, bool report) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr && fileName != nullptr ? xml->OpenDocument(fileName, true) : nullptr;
  char message[300];
  if (doc == nullptr) {
    if (report) {
      std::snprintf(message, sizeof message, "could not open %s", fileName != nullptr ? fileName : "");
      SoundCheck(true, kListenerPresetLabel, message);
    }
    return false;
  }
  if (!xml->ReadOrWrite(doc, false)) {
    // Once opened, the document is closed on each way out, this early one included.
    xml->Close(doc);
    if (report) {
      std::snprintf(message, sizeof message, "could not Serialize %s", fileName);
      SoundCheck(true, kListenerPresetLabel, message);
    }
    return false;
  }
  struct FloatSetting {
    const char* name;
    float* value;
  };
  // The table points straight into this object, so a match writes the member at once. A new float
  // setting needs only a row here.
  const FloatSetting floats[] = {
      {"MoveUpDown_ViewInside", &m_fUpInside},          {"MoveFrontRear_ViewInside", &m_fFrontInside},
      {"MoveUpDown_ViewOutside", &m_fUpOutside},        {"MoveFrontRear_ViewOutside", &m_fFrontOutside},
      {"MoveUpDown_ViewOutsideFar", &m_fUpOutsideFar},  {"MoveFrontRear_ViewOutsideFar", &m_fFrontOutsideFar},
      {"MoveFrontRear_isLookingBack", &m_fFrontLookingBack},
  };
  CZL_XmlElement* root = doc->GetRoot();
  for (CZL_XmlElement* child = root != nullptr ? root->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (SoundXmlIsNamed(child, "UseRealListenerTV")) {
      // The current value is passed as the fallback for the getter.
      m_bUseRealListenerTV = child->GetBool(m_bUseRealListenerTV);
      continue;
    }
    if (SoundXmlIsNamed(child, "UseRealListenerVehicle")) {
      m_bUseRealListenerVehicle = child->GetBool(m_bUseRealListenerVehicle);
      continue;
    }
    bool known = false;
    for (const FloatSetting& setting : floats) {
      if (!SoundXmlIsNamed(child, setting.name)) continue;
      *setting.value = child->GetFloat(*setting.value);
      known = true;
      break;
    }
    // An unknown tag is reported even when report is false, and reading goes on with the next one.
    if (!known) SoundCheck(true, kListenerPresetLabel, "unsupported tag!");
  }
  xml->Close(doc);
  return true;
}

void RaceSoundListener::PlaceOnVehicle(float up, float front, bool facingBack) {
  const CameraRecord& r = m_record;
  // With the real listener the camera's pose is used as it is: the offsets and facingBack have no
  // effect. The velocity is the vehicle's in both cases.
  if (m_bUseRealListenerVehicle) {
    m_position = r.cameraPosition;
    m_forward = r.cameraForward;
    m_up = r.cameraUp;
  } else {
    const KIV::GVector3 forward = facingBack ? ListenerNegated(r.targetForward) : r.targetForward;
    // The front offset runs along the direction faced. Facing back, a front of 2 puts the ear 2
    // units behind the vehicle and -2 puts it 2 units ahead.
    m_position = ListenerPlus(ListenerPlus(r.targetPosition, r.targetUp, up), forward, front);
    m_forward = forward;
    m_up = r.targetUp;
  }
  m_velocity = r.targetVelocity;
}

void RaceSoundListener::PlaceTowardsCamera() {
  const CameraRecord& r = m_record;
  m_forward = r.cameraForward;
  m_up = r.cameraUp;
  // The real listener takes the camera's own position and velocity, with no shortening of the
  // distance.
  if (m_bUseRealListenerTV) {
    m_position = r.cameraPosition;
    m_velocity = r.cameraVelocity;
    return;
  }
  // The ear is kept near the vehicle, so it gets the camera's velocity relative to the vehicle: a
  // camera moving along at the same speed yields zero.
  m_velocity = ListenerMinus(r.cameraVelocity, r.targetVelocity);
  const KIV::GVector3 toCamera = ListenerMinus(r.cameraPosition, r.targetPosition);
  const float distance = toCamera.Length();
  // Distances from 1 to 200 are squeezed linearly into 1 to 100: a camera 100.5 away puts the ear
  // 50.5 from the vehicle. Beyond 200 it stays at 100, and closer than 1 it is held at 1.
  float along = 1.0f;
  if (distance > 200.0f) along = 100.0f;
  else if (distance >= 1.0f) along = (distance - 1.0f) / 199.0f * 99.0f + 1.0f;
  // A camera exactly on the vehicle gives no direction: the ear stays on the vehicle.
  m_position = distance > 0.0f ? ListenerPlus(r.targetPosition, toCamera, along / distance) : r.targetPosition;
}

void RaceSoundListener::Update() {
  const CameraRecord& r = m_record;
  switch (r.viewCode) {
    case kViewBackNear:
    case kViewBackFar: {
      const bool near = r.viewCode == kViewBackNear;
      const float up = near ? m_fUpOutside : m_fUpOutsideFar;
      const float front = near ? m_fFrontOutside : m_fFrontOutsideFar;
      // Looking back, the ear moves ahead of the vehicle by the looking-back offset and faces back.
      if (r.lookingBack) PlaceOnVehicle(up, m_fFrontLookingBack + front, true);
      else PlaceOnVehicle(up, front, false);
      break;
    }
    case kViewBonnet:
    case kViewCockpit:
      PlaceOnVehicle(m_fUpInside, m_fFrontInside, r.lookingBack);
      break;
    case kViewTV:
    // These three codes have no name here and are placed just like the TV view.
    case 7:
    case 8:
    case 9:
      PlaceTowardsCamera();
      break;
    default:
      // Any other view puts the ear half a unit above the vehicle, facing forward, without the
      // preset offsets and without regard to looking back.
      PlaceOnVehicle(0.5f, 0.0f, false);
      break;
  }
}

// For listener0 the result is its own pose in the world. Any other listener gets the inverse of
// its pose combined with listener0's frame, so listener0 must be built first or a stale frame is
// used. Two listeners with the same pose give the identity.
void RaceSoundListener::BuildFrame(const RaceSoundListener& listener0) {
  KIV::GVector3 right;
  // The first argument receives the result. Up and forward have to be perpendicular unit vectors,
  // or the frame is not rigid and its inverse comes out wrong.
  m_up.Cross(right, m_forward);
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  const KIV::GVector3* rows[4] = {&right, &m_up, &m_forward, &m_position};
  for (int r = 0; r < 4; ++r) {
    frame.m[r][0] = rows[r]->x;
    frame.m[r][1] = rows[r]->y;
    frame.m[r][2] = rows[r]->z;
    frame.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  if (&listener0 == this) {
    m_frame = frame;
    return;
  }
  ListenerRigidInverse(frame).Multiply(m_frame, listener0.m_frame);
}

// Returns null when there is no device. Otherwise the pointer refers to the device's own listener,
// whose fields are overwritten, so applying a second RaceSoundListener replaces the pose of the
// first.
KIV::SListener* RaceSoundListener::ApplyToEngine() const {
  KIV::CAudioDevice* device = GetSoundDevice();
  if (device == nullptr) return nullptr;
  KIV::SListener& listener = device->GetListener();
  ListenerCopyInto(listener.m_position, m_position);
  ListenerCopyInto(listener.m_front, m_forward);
  ListenerCopyInto(listener.m_top, m_up);
  ListenerCopyInto(listener.m_velocity, m_velocity);
  return &listener;
}
