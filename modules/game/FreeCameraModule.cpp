/*
 * Runs photo mode on top of a camera manager. LoadPhotoModeCameras must come first: it looks up
 * the photo set and caches pointers into the manager's camera tree, and without them the other
 * methods do nothing or return a neutral answer. SetMode then pushes the set onto the manager or
 * pops it, while Update moves the selected photo camera and writes its view into the manager's
 * shared camera data. Effect calls go to behaviours attached to the set itself, and a listener on
 * the manager logs when the set comes on screen and leaves it.
 */
#include "modules/game/FreeCameraModule.h"

#include <cmath>

#include "cameralib/Camera.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/afx/AfxBehaviours.h"
#include "cameralib/cameras/StillCamera.h"
#include "cameralib/race/PhotoModeExtraEffectBehaviour.h"
#include "kiv/core/Hash.h"

using cameralib::CZL_Behaviour;
using cameralib::CZL_Camera;
using cameralib::CZL_CameraSet;
using cameralib::ECameraType;
using cameralib::GetCameraTypeId;

const ClassID FreeCameraModule::s_ClassID("FreeCameraModule", &IFreeCameraModule::s_ClassID);

namespace {

// The type is read from the camera's params, so a null camera or one without params matches no
// type and callers need no check of their own.
bool IsOfType(const CZL_Camera* camera, ECameraType type) {
  return camera != nullptr && camera->GetParams() != nullptr &&
         cameralib::IsCameraType(&camera->GetParams()->GetClassID(), GetCameraTypeId(type));
}

// The first behaviour of that type on the camera, then on its owners up the tree.
CZL_Behaviour* FindUpwards(CZL_Camera* camera, ECameraType type) {
  // Because the search climbs to the parents, the behaviour returned may belong to a set and be
  // shared by several cameras; switching it then affects all of them.
  for (CZL_Camera* c = camera; c != nullptr; c = c->GetParent()) {
    if (CZL_Behaviour* found = c->FindBehaviour(GetCameraTypeId(type))) return found;
  }
  return nullptr;
}

KIV::GVector3 Normalised(const KIV::GVector3& v, const KIV::GVector3& fallback) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negated comparison so that a NaN length also takes the fallback, as does a vector
  // too short to divide by. For example {0, 0, 5} has length 5 and gives {0, 0, 1}.
  if (!(length > 1e-6f)) return fallback;
  return {v.x / length, v.y / length, v.z / length};
}

const CObjectId& ClutEffectId() {
  static const CObjectId id("SETAFX_Clut");
  return id;
}

const CObjectId& VignettingEffectId() {
  static const CObjectId id("SETAFX_Vignetting");
  return id;
}

}  // namespace

void FreeCameraModule::LoadPhotoModeCameras(cameralib::CZL_CameraMng* manager) {
  // Every cached pointer is dropped before the early returns below, so a failed load cannot leave
  // pointers into the previous manager's tree.
  m_pSet = nullptr;
  m_pCameras = nullptr;
  m_pNoMovement = nullptr;
  m_pExtraEffect = nullptr;
  m_bOnScreen = false;
  // Leaves the former manager's listener list; otherwise a second load would keep hearing the old
  // manager's switches.
  m_Subscription.UnsubscribeAll();
  m_pManager = manager;
  if (manager == nullptr) return;
  static const CObjectId kSet("PhotoModeSet"), kCameras("PhotoModeCameras"), kStill("NoMovement");
  CZL_Camera* set = manager->FindChildById(kSet);
  // The IsSet test is what makes the downcast below valid. On this return m_pManager stays bound,
  // so GetCameraState still works without a photo set.
  if (set == nullptr || !set->IsSet()) {
    CameraLibLog().Info("%s: no photo camera set", manager->GetName());
    return;
  }
  m_pSet = static_cast<CZL_CameraSet*>(set);
  m_Subscription.Subscribe(&manager->GetListeners());
  CZL_Camera* cameras = m_pSet->FindChildById(kCameras);
  m_pCameras = cameras != nullptr && cameras->IsSet() ? static_cast<CZL_CameraSet*>(cameras) : nullptr;
  m_pNoMovement = m_pSet->FindChildById(kStill);
  m_pExtraEffect = static_cast<cameralib::PhotoModeExtraEffectBehaviour*>(
      m_pSet->FindBehaviour(cameralib::PhotoModeExtraEffectBehaviour::TypeId()));
  const int count = m_pCameras != nullptr ? m_pCameras->GetChildCount() : 0;
  for (int i = 0; i < count; ++i) {
    CZL_Camera* camera = m_pCameras->GetChild(static_cast<unsigned>(i));
    // Brings each camera to a consistent start: the mover and collision behaviours get the
    // opposite of the rotation's current state. A camera with no rotation behaviour on its path is
    // left alone.
    if (CZL_Behaviour* rotation = FindUpwards(camera, ECameraType::BehavRotation)) {
      SetBehaviours(camera, rotation->IsActive());
    }
  }
  CameraLibLog().Info(
      "%s: photo mode bound: %d of %d camera(s) in the photo set, %d photo camera(s), %s still view, %d look-up and "
      "%d vignetting preset(s)",
      manager->GetName(), m_pSet->GetChildCount(), static_cast<int>(static_cast<const CZL_CameraSet::SZL_Params*>(m_pSet->GetParams())->m_psCameras.Count()), count, m_pNoMovement != nullptr ? "a" : "no",
      m_pExtraEffect != nullptr ? m_pExtraEffect->GetClutPresetCount() : 0,
      m_pExtraEffect != nullptr ? m_pExtraEffect->GetVignettingPresetCount() : 0);
}

void FreeCameraModule::SwitchListener::OnCameraChanged(const cameralib::CZL_CameraMng::CameraSwitchParams& params) {
  FreeCameraModule& m = *m_pOwner;
  if (m.m_pSet == nullptr || m.m_pManager == nullptr) return;
  // Climbs the parents because the leaf shown can sit several levels below the photo set.
  auto inSet = [&m](const CZL_Camera* camera) {
    for (const CZL_Camera* c = camera; c != nullptr; c = c->GetParent()) {
      if (c == m.m_pSet) return true;
    }
    return false;
  };
  // The switch names the leaves: the view that was shown and the one shown now.
  const CZL_Camera* shown = params.m_pNewLeaf != nullptr ? params.m_pNewLeaf : params.m_pNew;
  if (inSet(shown)) {
    m.m_bOnScreen = true;
    // Stays -1 when the view is not a direct child of the photo cameras, as with the still view;
    // the log then names the view instead of a number.
    int index = -1;
    if (m.m_pCameras != nullptr) {
      for (int i = 0; i < m.m_pCameras->GetChildCount(); ++i) {
        if (m.m_pCameras->GetChild(static_cast<unsigned>(i)) == shown) index = i;
      }
    }
    if (index >= 0) {
      CameraLibLog().Info("%s: photo camera %d of %d on screen%s", m.m_pManager->GetName(), index + 1,
                          m.m_pCameras->GetChildCount(),
                          IsOfType(shown, ECameraType::StillCamera) ? " (a still view the player turns)" : "");
    } else {
      CameraLibLog().Info("%s: the photo set's %s view on screen", m.m_pManager->GetName(),
                          shown == m.m_pNoMovement ? "still" : "own");
    }
  } else if (m.m_bOnScreen && inSet(params.m_pPrevious)) {
    m.m_bOnScreen = false;
    CameraLibLog().Info("%s: the photo set leaves the screen", m.m_pManager->GetName());
  }
}

// Null when no photo cameras are bound, so callers have to test the result.
CZL_Camera* FreeCameraModule::GetCurrentPhotoCamera() const {
  return m_pCameras != nullptr ? m_pCameras->GetChild(m_pCameras->GetCurrentIndex()) : nullptr;
}

void FreeCameraModule::GetCameraState(CameraState& out) {
  // Reset first, so that without a manager the caller receives default values and not whatever the
  // structure held.
  out = CameraState();
  if (m_pManager == nullptr) return;
  const cameralib::SZL_CameraData& data = m_pManager->GetCameraData();
  // Converts radians to degrees: a field of view of 1.0472 becomes about 60.
  out.m_fFovDegrees = data.m_fFov * 57.2957763671875f;
  out.m_fZoom = data.m_fZoomFactor;
}

void FreeCameraModule::NextCamera() {
  if (m_pCameras != nullptr) m_pCameras->SelectNextChild();
}

void FreeCameraModule::PreviousCamera() {
  if (m_pCameras != nullptr) m_pCameras->SelectPreviousChild();
}

// Zero switches photo mode off and any other value switches it on; 2 is on with camera input
// disabled.
void FreeCameraModule::SetMode(KIV::int32 mode) {
  const bool active = mode != 0;
  // The set is pushed or popped only when the on/off state changes, which keeps the calls paired:
  // going from 1 to 2 does not push it a second time.
  if (active != m_bActive && m_pManager != nullptr && m_pSet != nullptr) {
    if (active) {
      m_pManager->PushCamera(m_pSet);
    } else {
      m_pManager->PopCamera(m_pSet);
    }
    CameraLibLog().Info("%s: photo mode %s", m_pManager->GetName(), active ? "on" : "off");
  }
  m_bActive = active;
  if (m_pSet != nullptr && m_pCameras != nullptr) m_pSet->SetNextCamera(m_pCameras);
  // Runs on every call, so leaving mode 2 for 0 or 1 gives the input back.
  if (m_pManager != nullptr) m_pManager->GetCameraData().m_bInputEnabled = mode != 2;
}

// A cockpit camera always answers false, even if a rotation behaviour is active above it in the
// tree.
bool FreeCameraModule::IsRotationEnabled() {
  CZL_Camera* camera = GetCurrentPhotoCamera();
  if (camera == nullptr || IsOfType(camera, ECameraType::PhysicCockpitCamera)) return false;
  CZL_Behaviour* rotation = FindUpwards(camera, ECameraType::BehavRotation);
  return rotation != nullptr && rotation->IsActive();
}

void FreeCameraModule::SetMovementEnabled(bool on) {
  CZL_Camera* camera = GetCurrentPhotoCamera();
  if (camera == nullptr || IsOfType(camera, ECameraType::PhysicCockpitCamera)) return;
  // The flag is handed over as the rotation switch: true turns rotation on and the mover and
  // collision off, false does the reverse.
  SetBehaviours(camera, on);
}

// Keeps rotation exclusive with the mover and its collision. Each behaviour is searched for
// separately, so one that is absent does not stop the others from being set.
void FreeCameraModule::SetBehaviours(CZL_Camera* camera, bool rotation) {
  if (CZL_Behaviour* b = FindUpwards(camera, ECameraType::BehavRotation)) b->SetActive(rotation);
  if (CZL_Behaviour* b = FindUpwards(camera, ECameraType::BehavMover)) b->SetActive(!rotation);
  if (CZL_Behaviour* b = FindUpwards(camera, ECameraType::BehavPhotoModeCollision)) b->SetActive(!rotation);
}

void FreeCameraModule::Update() {
  if (m_pCameras == nullptr || m_pManager == nullptr) return;
  CZL_Camera* camera = GetCurrentPhotoCamera();
  if (camera == nullptr) return;
  cameralib::SZL_CameraData& data = m_pManager->GetCameraData();
  camera->Update(data);
  // The up vector is set again on each call before the behaviours run, so they start from the
  // camera's own up, or the world's, and not from what the last call left in the shared data.
  if (IsOfType(camera, ECameraType::StillCamera)) {
    data.m_vUp = static_cast<const cameralib::CZL_StillCamera::SZL_Params*>(camera->GetParams())->m_vUp;
  } else {
    data.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  camera->UpdateBehaviours(data);
  m_vUp = Normalised(data.m_vUp, {0.0f, 1.0f, 0.0f});
  const KIV::GVector3 view{data.m_vInterest.x - data.m_vPosition.x, data.m_vInterest.y - data.m_vPosition.y,
                           data.m_vInterest.z - data.m_vPosition.z};
  // When the interest point coincides with the position there is no direction to take, and the
  // previous forward is kept. With the position at {0, 1, 0} and the interest at {0, 1, 5},
  // forward becomes {0, 0, 1}.
  m_vForward = Normalised(view, m_vForward);
}

// Puts the override of each correction behaviour on the set to zero; the look-up and vignetting
// presets are not touched.
void FreeCameraModule::ResetEffects() {
  if (m_pSet == nullptr) return;
  for (int i = 0; i < m_pSet->GetBehaviourCount(); ++i) {
    CZL_Behaviour* b = m_pSet->GetBehaviour(i);
    if (b != nullptr && b->GetParams() != nullptr &&
        cameralib::IsCameraType(&b->GetParams()->GetClassID(), GetCameraTypeId(ECameraType::AfxCorrectionBehaviour))) {
      static_cast<cameralib::CZL_AfxCorrectionBehaviour*>(b)->SetOverride(0.0f);
    }
  }
}

bool FreeCameraModule::IsCockpitCamera() { return IsOfType(GetCurrentPhotoCamera(), ECameraType::PhysicCockpitCamera); }

bool FreeCameraModule::SetEffectValue(const char* name, float value) {
  if (m_pSet == nullptr || name == nullptr) return false;
  const CObjectId id(name);
  for (int i = 0; i < m_pSet->GetBehaviourCount(); ++i) {
    CZL_Behaviour* b = m_pSet->GetBehaviour(i);
    if (b == nullptr || b->GetParams() == nullptr || b->GetParams()->m_szName != id) continue;
    // The type test guards the cast below. A behaviour with the right name but another type is
    // passed over and the search goes on.
    if (!cameralib::IsCameraType(&b->GetParams()->GetClassID(), GetCameraTypeId(ECameraType::AfxCorrectionBehaviour))) {
      continue;
    }
    static_cast<cameralib::CZL_AfxCorrectionBehaviour*>(b)->SetOverride(value);
    return true;
  }
  return false;
}

bool FreeCameraModule::SetExtraEffect(const char* name, int value) {
  if (m_pExtraEffect == nullptr || name == nullptr) return false;
  const CObjectId id(name);
  if (id == ClutEffectId()) {
    m_pExtraEffect->SetClutPreset(value);
  } else if (id == VignettingEffectId()) {
    m_pExtraEffect->SetVignettingPreset(value);
  } else {
    // An unknown name leaves here, before the presets are logged.
    return false;
  }
  CameraLibLog().Info("photo presets: look-up %d of %d, vignetting %d of %d", m_pExtraEffect->GetClutPreset(),
                                 m_pExtraEffect->GetClutPresetCount(), m_pExtraEffect->GetVignettingPreset(),
                                 m_pExtraEffect->GetVignettingPresetCount());
  // The caller learns nothing from the answer: the chosen preset is read back with GetExtraEffect.
  return false;
}

// Zero also stands for a missing behaviour or an unknown name, so it cannot be told apart from
// preset 0.
int FreeCameraModule::GetExtraEffect(const char* name) {
  if (m_pExtraEffect == nullptr || name == nullptr) return 0;
  const CObjectId id(name);
  if (id == ClutEffectId()) return m_pExtraEffect->GetClutPreset();
  if (id == VignettingEffectId()) return m_pExtraEffect->GetVignettingPreset();
  return 0;
}
