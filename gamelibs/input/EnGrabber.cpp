/*
 * Lets a free-flying camera take over the game camera while active. Start creates the camera and
 * publishes the grabber in the metadata registry; Update loads the action map when asked, settles
 * whether the grabber is on, and then writes the flying camera's pose into the game camera. Stop
 * withdraws the registry entry and releases the camera, so the methods that use the camera check
 * it for null.
 */
#include "gamelibs/input/EnGrabber.h"

#include <cstddef>
#include <cstring>

#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/FPSCamera.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace {

// The grabber's commands, in its action map.
const CObjectId kToggleCommand("TOGGLE_ENGRABBER");
const CObjectId kFastCommand("CAM_FAST");
const CObjectId kFasterCommand("CAM_FASTER");

// Counted down by the frame time, and the key works again only below zero. With steps of 0.25, a
// held key toggles again on the fifth update.
constexpr float kToggleCooldown = 1.0f;
constexpr float kRotationSpeed = 0.3f;
constexpr float kMovementSpeed = 0.03f;

}  // namespace

// The grabber's commands, as the catalogue check reads them.
const CObjectId* EnGrabberCommandIds(int index) {
  const CObjectId* commands[] = {&kToggleCommand, &kFastCommand, &kFasterCommand};
  // An index outside 0 to 2 gives null, which lets a caller count up until the ids end.
  return index >= 0 && index < 3 ? commands[index] : nullptr;
}

namespace {

// The source must hold as many floats as the matrix, since the copy size comes from the
// destination.
void ToMatrix(const float* values, KIV::GMatrix& out) { std::memcpy(out.m, values, sizeof out.m); }

bool CommandHeld(const KIV::CInputManager* input, const CObjectId& command) {
  if (input == nullptr) return false;
  for (int device = 0; device < KIV::kInputDeviceCount; ++device) {
    const int map = input->FindActionMap(KIV::CFPSCamera::kActionMapName, device);
    if (map < 0) continue;
    const KIV::SInputAction* action = input->GetActionByHash(map, command.ToUInt64());
    // The first device that has the action map decides. If the command is missing or not pressed
    // there, later devices are not asked.
    return action != nullptr && action->m_iValue > 0;
  }
  return false;
}

}  // namespace

CEnGrabber::CEnGrabber(KIV::CInputManager* input) : m_pInputManager(input) {
  m_GameCameraMatrix = KIV::GMatrix::IDENTITY;
  m_LocalMatrix = KIV::GMatrix::IDENTITY;
  m_Matrix = KIV::GMatrix::IDENTITY;
  m_GameCameraWorld = KIV::GMatrix::IDENTITY;
}

CEnGrabber::~CEnGrabber() {
  Stop();
  delete m_pObjects;
}

void CEnGrabber::Start(KIV::CWorld* world) {
  m_pWorld = world;
  if (m_pObjects == nullptr) m_pObjects = new KIV::TManager<KIV::CObject3d>;
  // The first start always requests the action map. A later start does so only if the last load
  // succeeded, so a file that could not be loaded is not tried again each time.
  if (!m_bStartedOnce || !m_bLoadFailed) m_bReloadActionMap = true;
  m_bStartedOnce = true;
  m_bEnabled = true;
  if (m_pFPSCamera == nullptr) m_pFPSCamera = KIV::NewObject<KIV::CFPSCamera>();
  KIV::MetadataRegistry::AddEntry(kRegistryName, this, GetMetadata());
}

void CEnGrabber::Stop() {
  // Only our own entry goes: another grabber may have been published since.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryName);
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kRegistryName);
  KIV::SafeRelease(m_pFPSCamera);
  m_bEnabled = false;
}

void CEnGrabber::Reset() {
  m_bActive = false;
  m_bActiveThisFrame = false;
  // Below zero, so the toggle key works at once after a reset.
  m_fToggleCooldown = -1.0f;
  m_iToggleRequest = 0;
}

void CEnGrabber::SwitchTo(bool active) {
  // The flag marks a real change from off to on. Switching on when already on leaves the pose
  // alone but still restarts the cooldown.
  if (active && !m_bActive) m_bSwitchedOnThisFrame = true;
  m_bActive = active;
  m_fToggleCooldown = kToggleCooldown;
}

void CEnGrabber::Update(KIV::CCamera* gameCamera, float dt) {
  if (gameCamera == nullptr) return;
  if (m_bReloadActionMap) {
    m_bReloadActionMap = false;
    m_bActionMapLoaded = m_pFPSCamera != nullptr && m_pFPSCamera->LoadActionMap(m_pInputManager, kActionMapFile);
    m_bLoadFailed = !m_bActionMapLoaded;
  }
  // Cleared before the enabled check, so a stopped grabber does not go on reporting itself active.
  m_bActiveThisFrame = false;
  if (!m_bEnabled) return;
  m_fToggleCooldown -= dt;
  m_bSwitchedOnThisFrame = false;
  // A request from code comes before the key and ignores the cooldown. It is set back to 0 so that
  // it acts once.
  if (m_iToggleRequest > 0) {
    m_iToggleRequest = 0;
    SwitchTo(true);
  } else if (m_iToggleRequest < 0) {
    m_iToggleRequest = 0;
    SwitchTo(false);
  } else if (m_bActionMapLoaded && m_fToggleCooldown < 0.0f && CommandHeld(m_pInputManager, kToggleCommand)) {
    SwitchTo(!m_bActive);
  }
  if (!m_bActive || m_pFPSCamera == nullptr) return;
  m_bActiveThisFrame = true;
  // Keeps the game camera's own local matrix, taken before it is overwritten below.
  ToMatrix(gameCamera->GetLocalMatrix(), m_GameCameraMatrix);
  // The first active frame only copies the game camera's settings and pose, so the flight starts
  // from the current view without a jump. Floats 12 to 14 of the world matrix are the position,
  // and the third axis starts at 8.
  if (m_bSwitchedOnThisFrame) {
    m_pFPSCamera->CopyCamera(*gameCamera);
    const float* world = gameCamera->GetWorldMatrix();
    m_pFPSCamera->LookFrom(world + 12, world + 8);
  } else if (m_bActionMapLoaded) {
    // The two keys multiply: none gives 1, fast 2, faster 4 and both 8, which makes the movement
    // speed 0.03 * 8 = 0.24.
    float factor = 1.0f;
    if (CommandHeld(m_pInputManager, kFastCommand)) factor *= 2.0f;
    if (CommandHeld(m_pInputManager, kFasterCommand)) factor *= 4.0f;
    m_pFPSCamera->SetRotationSpeeds(kRotationSpeed * factor, kRotationSpeed * factor);
    m_pFPSCamera->SetMovementSpeeds(kMovementSpeed * factor, kMovementSpeed * factor, kMovementSpeed * factor);
    m_pFPSCamera->Update(m_pInputManager, dt);
    KIV::GMatrix local;
    ToMatrix(m_pFPSCamera->GetWorldMatrix(), local);
    // The flying camera gives a world pose, but the game camera takes a local one. Multiplying by
    // the inverse of the parent's world matrix removes the parent's part; without a parent the two
    // are the same.
    if (KIV::CCamera* parent = gameCamera->GetParent()) {
      KIV::GMatrix inverse;
      ToMatrix(parent->GetWorldMatrix(), inverse);
      InvertMatrixInPlace(inverse);
      local.MultiplyInPlace(inverse);
    }
    gameCamera->SetLocalMatrix(&local.m[0][0]);
  }
  // Read after the local matrix is set, so the stored world matrix and frustum describe the view
  // as the grabber left it.
  ToMatrix(gameCamera->GetWorldMatrix(), m_GameCameraWorld);
  std::memcpy(m_fGameCameraFrustum, gameCamera->GetFrustumParams(), sizeof m_fGameCameraFrustum);
}

void CEnGrabber::Draw(KIV::CRenderDevice* device) {
  if (device == nullptr || m_pObjects == nullptr || m_pObjects->IsEmpty()) return;
  KIV::CRenderDeviceStateContext states(device, true);
  states.SetRenderState(0, 7, 1);   // depth test on
  states.SetRenderState(0, 14, 0);  // depth writes off
  states.SetRenderState(0, 22, 1);  // no culling
  states.SetRenderState(0, 137, 0); // no lighting
  for (int i = 0; i < m_pObjects->GetSize(); ++i) {
    KIV::CObject3d* object = m_pObjects->GetAt(i);
    if (object == nullptr) continue;
    float scratch[16];
    device->SetTransform(0, object->World(scratch));
    device->Record("DrawObject", object->GetName());
  }
  states.Close();
}

// The result is a reference to a member that the next call overwrites, so a caller that needs the
// old value has to copy it.
const KIV::GMatrix& CEnGrabber::GetMatrix() {
  if (m_pFPSCamera == nullptr) {
    m_Matrix = KIV::GMatrix::IDENTITY;
  } else {
    // The cached matrix is read directly below, so a pending change has to be worked in first.
    if (m_pFPSCamera->IsWorldMatrixDirty()) m_pFPSCamera->UpdateWorldMatrix();
    ToMatrix(m_pFPSCamera->GetCachedWorldMatrix(), m_Matrix);
  }
  return m_Matrix;
}

const KIV::GMatrix& CEnGrabber::GetLocalMatrix() {
  // Inverts a copy, so the reference matrix stays as set. The result is the grabber's pose
  // relative to that reference; with an identity reference it equals GetMatrix.
  KIV::GMatrix inverse = m_ReferenceMatrix;
  InvertMatrixInPlace(inverse);
  GetMatrix().Multiply(m_LocalMatrix, inverse);
  return m_LocalMatrix;
}

// The grabber has private members; g++ gives the offsets of its public ones all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CEnGrabber::GetMetadata() {
  using R = CEnGrabber;
  return DescribeClass<R, 4, kNotCreatable>({"EnGrabber"}, [](ClassProperties& p) {
    p.AddGetter<GMatrix, R>("Matrix", &R::GetMatrix);
    p.AddGetter<GMatrix, R>("LocalMatrix", &R::GetLocalMatrix);
    p.Add<GMatrix>("ReferenceMatrix", offsetof(R, m_ReferenceMatrix), sizeof(GMatrix));
    p.Add<GBool>("AllowRaceUpdate", offsetof(R, m_bAllowRaceUpdate), sizeof(bool));
  });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pEnGrabberMetadata = CEnGrabber::GetMetadata();
